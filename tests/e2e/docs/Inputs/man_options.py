"""Compares the options that `wyc -query` lists with the option tags of
wyc(1) as man renders it, both ways: every listed option has a tag, and every
tag is a listed option.

usage: man_options.py LISTING PAGE [SECTION]

PAGE is rendered with its formatting kept (MAN_KEEP_FORMATTING): a bold
character is struck twice (c, backspace, c). A tag is a line of the OPTIONS
section at the tag indent that starts with a bold "-"; its option is that
first bold run, so "-Fletter" (letter in italics) is -F. A listed option is
its synopsis up to the first placeholder, with the blanks that stand for
"may go on in the next word" dropped: " -A - : ..." is -A-. SECTION (OPTIONS
by default) names the section whose tags are read; outside OPTIONS a tag
goes on over a single blank to the next bold run, so that the tag "-x c"
is the option -xc (-x, then c in the next word).
"""
import re
import sys

TAG_INDENT = 7


def listed_options(path):
    words = set()
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            m = re.match(r' (-.*?) : .*\.$', line.rstrip('\n'))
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


def page_tags(path, section='OPTIONS'):
    tags = {}
    for number, heading, text, bold in body_lines(path):
        if heading != section:
            continue
        indent = len(text) - len(text.lstrip(' '))
        if indent != TAG_INDENT or indent == len(text) or text[indent] != "-" or not bold[indent]:
            continue
        tag, end = '', indent
        while True:
            start = end
            while end < len(text) and bold[end]:
                end += 1
            tag += text[start:end]
            if section == 'OPTIONS' or end + 1 >= len(text) or text[end] != ' ' or not bold[end + 1]:
                break
            end += 1
        tags.setdefault(tag, number)
    return tags


def main():
    listing, page = sys.argv[1:3]
    options = listed_options(listing)
    tags = page_tags(page, *sys.argv[3:4])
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
