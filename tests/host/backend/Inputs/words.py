"""Prints code-generation words as the producer writes them into a capsule
(the named metadata "wyc.codegen", one string node a word), as notation text
to append to a capsule's own: words.py <word>... >> capsule.ll"""
import sys


def words_text(words):
    if not words:
        return ''
    refs = ', '.join('!%d' % (90000 + i) for i in range(len(words)))
    nodes = ''.join('!%d = !{!"%s"}\n' % (90000 + i, w) for i, w in enumerate(words))
    return '!wyc.codegen = !{%s}\n%s' % (refs, nodes)


if __name__ == '__main__':
    sys.stdout.write(words_text(sys.argv[1:]))
