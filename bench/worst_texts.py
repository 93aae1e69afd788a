#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the texts of at most 1 MB (or of another size) that make the colour reader work hardest, one file each,
into a folder:
the ways the HTML parser's work grows faster than the text (deep nesting walked by every later tag and
character, formatting elements re-opened with attributes, noscript elements that hide one another), and
the CSS reader's (a megabyte of rules that all apply, selectors that search the whole page, nesting). Pages
with style sheets are a folder each, the page as index.html with its sheets beside it: many links to one
sheet, imports as deep and as wide as they go, cycles, data: URLs."""
import os
import sys

MB = 1024 * 1024


def fill(head, unit, tail=''):
    n = (MB - len(head) - len(tail)) // len(unit)
    return head + unit * n + tail


RULES = 'body{color:#123456}a:link{color:teal}'


def sheets():
    """Folders of a page and its sheets: name, {file name: text}."""
    small = RULES * (16 * 1024 // len(RULES))
    yield 'sheets-many-links-to-one', {'index.html': fill('<!doctype html>', '<link rel=stylesheet href=s.css>'),
                                        's.css': small}
    yield 'sheets-many-links-to-1MB', {'index.html': fill('<!doctype html>', '<link rel=stylesheet href=s.css>'),
                                        's.css': fill('', RULES)}
    deep = {'index.html': '<!doctype html><link rel=stylesheet href=0.css>'}
    for i in range(40):
        deep['%d.css' % i] = '@import "%d.css";\n' % (i + 1) + RULES * (60 * 1024 // len(RULES))
    yield 'sheets-imports-deep', deep
    yield 'sheets-imports-wide', {'index.html': '<!doctype html><link rel=stylesheet href=a.css>',
                                   'a.css': fill('', '@import "b.css";'), 'b.css': small}
    yield 'sheets-import-cycle', {'index.html': '<!doctype html><link rel=stylesheet href=a.css>',
                                   'a.css': fill('', '@import "b.css";@import "a.css";'),
                                   'b.css': fill('', '@import "a.css";@import "b.css";')}
    data = 'data:text/css,' + ('body%7Bcolor:%23123456%7Da:link%7Bcolor:teal%7D' * 300)
    yield 'sheets-data-links', {'index.html': fill('<!doctype html>', '<link rel=stylesheet href="%s">' % data)}
    yield 'sheets-missing-and-web', {'index.html': fill('<!doctype html><body text=navy>',
                                                        '<link rel=stylesheet href=gone.css><link rel=stylesheet href=//x/y.css>')}


def texts():
    # The deepest each may nest and still be read: (20 x tags + bytes) x depth stays below 250 million.
    yield 'nested-div', fill('<body text=navy>', '<div>')
    # html and body stand above them, and the deepest element may be one more than that.
    yield 'nested-span-then-end-tags', '<body text=navy>' + '<span>' * 36 + fill('', '</x>')[: MB - 16 - 6 * 36]
    yield 'nested-div-then-text', '<body text=navy>' + '<div>' * 233 + '<b>' + 'x' * (MB - 16 - 5 * 233 - 3)
    formatting = ''.join('<b a=%d>' % i for i in range(3000))
    yield 'reopened-formatting', '<body text=navy>' + formatting + fill('', '</p>x')[: MB - 16 - len(formatting)]
    yield 'flat-paragraphs', fill('<body text=navy>', '<p>text')
    yield 'line-breaks', fill('<body text=navy>', '<br>')
    yield 'one-tag-many-attributes', fill('<body text=navy', ' a=1', '>')
    yield 'noscript-hiding-noscript', fill('<body text=navy>', '<noscript><!--</noscript><noscript>--></noscript>')
    yield 'rules-that-all-apply', fill('', 'body{color:#123456}a:link{color:teal}')
    yield 'long-selector-list', fill('body', ',body', '{color:teal}')
    yield 'has-over-a-deep-page', '<style>body:has(div div div div div div div div div div p){color:red}</style><body text=navy>' + \
        '<div>' * 250 + fill('', '<i>')[: MB - 400 - 5 * 250]
    yield 'has-searching-nested-elements', '<style>body:has(i i i i i p){color:red}</style><body text=navy>' + '<i>' * 300
    yield 'nth-child-of-nested', '<style>' + ':nth-child(2n+1 of :nth-child(odd of :nth-child(odd of a))){color:red}' * 2000 + \
        '</style><body text=navy>' + '<p>' * 20000
    yield 'is-nested-deep', fill('', ':is(', ')')[: MB // 2] + '{color:red}'
    yield 'nested-rules', fill('body{color:navy;', 'a{color:teal;', '}')
    yield 'media-queries', fill('', '@media screen and (min-width:100px) and (max-width:5000px){body{color:teal}}')
    yield 'open-blocks', fill('body{color:navy}', '{')
    yield 'attribute-colour', fill('<body bgcolor="', 'f', '">')
    yield 'many-style-elements', fill('<body text=navy>', '<style>body{color:teal}</style>')
    # Custom properties whose values double as they are substituted, and many that refer to one long value.
    yield 'custom-properties-doubling', ':root{--v0:navy;' + ''.join(
        '--v%d:var(--v%d) var(--v%d);' % (i, i - 1, i - 1) for i in range(1, 41)) + '} body{color:var(--v40)}'
    yield 'custom-properties-fan-out', (':root{--a:' + 'x' * 1000 + ';' + ''.join(
        '--b%d:var(--a) var(--a) var(--a) var(--a);' % i for i in range(40000)))[: MB - 20] + '}body{color:red}'
    yield 'custom-properties-chain', 'body{color:var(--c0);' + ''.join(
        '--c%d:var(--c%d);' % (i, i + 1) for i in range(500)) + '--c500:teal}'
    # Colour functions: color-mix() within color-mix() as deep as they may go, and long arithmetic.
    yield 'color-mix-nested', 'body{color:' + 'color-mix(in oklch, ' * 60 + 'red' + ', blue)' * 60 + '}'
    yield 'calc-in-a-colour', fill('body{color:rgb(calc(1', ' + 1', ') 0 0)}')


def main():
    # worst_texts.py FOLDER [MEGABYTES]: the same shapes at another size, for the limits of a file.
    global MB
    if len(sys.argv) > 2:
        MB = int(sys.argv[2]) * 1024 * 1024
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, files in sheets():
        os.makedirs(os.path.join(folder, name), exist_ok=True)
        for file, text in files.items():
            assert len(text) <= MB, (name, file)
            with open(os.path.join(folder, name, file), 'w') as f:
                f.write(text)
    for name, text in texts():
        data = text.encode()
        assert len(data) <= MB, name
        with open(os.path.join(folder, name + '.txt'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
