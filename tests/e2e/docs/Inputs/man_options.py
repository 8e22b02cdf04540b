"""Compares the options that `wyc -query` lists with the option tags of
wyc(1) as man renders it, both ways: every listed option has a tag, and every
tag is a listed option.

usage: man_options.py LISTING PAGE

PAGE is rendered with its formatting kept (MAN_KEEP_FORMATTING): a bold
character is struck twice (c, backspace, c). A tag is a line of the OPTIONS
section at the tag indent that starts with a bold "-"; its option is that
first bold run, so "-Fletter" (letter in italics) is -F. A listed option is
its synopsis up to the first placeholder, with the blanks that stand for
"may go on in the next word" dropped: " -A - : ..." is -A-.
"""
import re
import sys

TAG_INDENT = 7


def listed_options(path):
    words = set()
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            m = re.match(r' (-\S.*?) : .*\.$', line.rstrip('\n'))
            if m:
                head = re.split(r'<|\.\.\.', m.group(1))[0]
                words.add(head.replace(' ', ''))
    return words


def decode(line):
    """The plain text of a rendered line, and which of its characters are bold."""
    text, bold = [], []
    i = 0
    while i < len(line):
        if i + 2 < len(line) and line[i + 1] == '\b':
            text.append(line[i + 2])
            bold.append(line[i] == line[i + 2])
            i += 3
            # A character struck more than twice is still bold.
            while i + 1 < len(line) and line[i] == '\b':
                i += 2
        else:
            text.append(line[i])
            bold.append(False)
            i += 1
    return ''.join(text), bold


def body_lines(path):
    """The lines of a rendered page below its headings: (line number, heading,
    text, which characters are bold)."""
    heading = None
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, raw in enumerate(f, 1):
            text, bold = decode(raw.rstrip('\n'))
            if text and not text[0].isspace():
                heading = text.strip()
            else:
                yield number, heading, text, bold


def page_tags(path):
    tags = {}
    for number, heading, text, bold in body_lines(path):
        if heading != 'OPTIONS':
            continue
        indent = len(text) - len(text.lstrip(' '))
        if indent != TAG_INDENT or indent == len(text) or text[indent] != "-" or not bold[indent]:
            continue
        end = indent
        while end < len(text) and bold[end]:
            end += 1
        tags.setdefault(text[indent:end], number)
    return tags


def main():
    listing, page = sys.argv[1:3]
    options = listed_options(listing)
    tags = page_tags(page)
    if not options:
        sys.exit('no options found in ' + listing)
    faults = ['missing from the page: ' + o for o in sorted(options - tags.keys())]
    faults += ['line %d: not an option of wyc: %s' % (tags[t], t)
               for t in sorted(tags.keys() - options)]
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print('%d options, each with its tag' % len(options))


if __name__ == '__main__':
    main()
