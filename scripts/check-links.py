#!/usr/bin/env python3
"""Checks that every relative link of README.md and docs/*.md names an existing
file and, where it names one, an existing heading of that file.

Usage: check-links.py [root]   (default: the repository holding this script)
Prints one line per broken link and exits 1 when there is any.
"""
import os
import re
import sys

LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')
FENCE = re.compile(r'^\s*(```|~~~)')


def slug(heading):
    # The anchor a Markdown renderer gives a heading: lower case, punctuation
    # other than '-' and '_' dropped, blanks to '-'.
    text = heading.strip().lower().replace('`', '').replace('*', '')
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def lines_outside_code(path):
    inside = False
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield number, line


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        for _, line in lines_outside_code(path):
            m = re.match(r'^#{1,6}\s+(.*?)\s*#*\s*$', line)
            if m:
                base = slug(m.group(1))
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f'{base}-{n}')
        cache[path] = found
    return cache[path]


def check(root):
    pages = [os.path.join(root, 'README.md')]
    docs = os.path.join(root, 'docs')
    if os.path.isdir(docs):
        pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith('.md'))
    broken = []
    for page in pages:
        for number, line in lines_outside_code(page):
            for target in LINK.findall(line):
                if re.match(r'^[a-z][a-z0-9+.-]*:', target, re.I):
                    continue  # an address of another site, not ours to check
                name, _, anchor = target.partition('#')
                where = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
                shown = f'{os.path.relpath(page, root)}:{number}: {target}'
                if not os.path.exists(where):
                    broken.append(f'{shown}: no such file')
                elif anchor and (not where.endswith('.md') or anchor not in anchors(where)):
                    broken.append(f'{shown}: no such heading')
    return broken


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    broken = check(root)
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main())
