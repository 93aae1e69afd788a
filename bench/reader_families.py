#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes texts built so that the colour reader's work could grow faster than their size, one family each
at 64 KB, 256 KB and 1 MB, into a folder as FAMILY-SIZE.txt:
  reader_families.py FOLDER [--sizes 65536,262144,1048576] [--only NAME,...]
Each family repeats one unit up to the size, so that a reader whose work is linear in the text does about
four times the work from 256 KB to 1 MB, and one that is quadratic sixteen."""
import os
import sys

SIZES = [64 * 1024, 256 * 1024, 1024 * 1024]


def fill(size, head, unit, tail=''):
    """head, then the units unit(0), unit(1), ... while they fit, then tail: at most size bytes."""
    parts = [head]
    used = len(head) + len(tail)
    i = 0
    while True:
        u = unit(i) if callable(unit) else unit
        if used + len(u) > size:
            break
        parts.append(u)
        used += len(u)
        i += 1
    parts.append(tail)
    return ''.join(parts)


def nested(size, head, opening, closing, tail=''):
    """opening n times, then closing n times, as many as fit."""
    n = (size - len(head) - len(tail)) // (len(opening) + len(closing))
    return head + opening * n + closing * n + tail


def families(size):
    # The HTML parser's: attributes and the elements they are merged into.
    yield 'distinct-attributes-body', fill(size, '<body text=red', lambda i: ' a%d=x' % i, '>')
    yield 'distinct-attributes-div', fill(size, '<body text=red><div', lambda i: ' a%d=x' % i, '>')
    yield 'distinct-attributes-end-tag', fill(size, '<body text=red></p', lambda i: ' a%d=x' % i, '>')
    yield 'repeated-attribute', fill(size, '<body text=red', ' a=x', '>')
    yield 'body-tags-merged', fill(size, '<body text=red>', lambda i: '<body a%d=x>' % i)
    yield 'body-tags-merged-wide', fill(size, '<body text=red>',
                                        lambda i: '<body ' + ' '.join('b%d_%d=x' % (i, k) for k in range(40)) + '>')
    yield 'html-tags-merged', fill(size, '<body text=red>', lambda i: '<html a%d=x>' % i)
    yield 'many-tags-each-wide', fill(size, '<body text=red>',
                                      lambda i: '<p ' + ' '.join('a%d=x' % k for k in range(200)) + '>')
    yield 'long-attribute-names', fill(size, '<body text=red', lambda i: ' %s%d=x' % ('n' * 2000, i), '>')
    yield 'nested-elements', nested(size, '<body text=red>', '<div>', '</div>')
    yield 'nested-tables', nested(size, '<body text=red>', '<table><tr><td>', '</td></tr></table>')
    yield 'nested-formatting', nested(size, '<body text=red>', '<b><i>', '</i></b>')
    yield 'flat-elements', fill(size, '<body text=red>', '<p>x')
    yield 'many-style-elements', fill(size, '<body text=red>', lambda i: '<style>.c%d{color:red}</style>' % i)
    yield 'long-attribute-value', fill(size, '<body text=red title="', 'x', '">')
    yield 'long-text', fill(size, '<body text=red>', 'word ')
    yield 'long-comment', fill(size, '<body text=red><!--', 'x', '-->')
    yield 'misnested-links', fill(size, '<body text=red>', '<a><p></a>')
    yield 'text-in-a-table', fill(size, '<body text=red><table>', 'x')
    yield 'many-options', fill(size, '<body text=red><select>', '<option>x')
    yield 'entities', fill(size, '<body text=red title="', '&amp;', '">')
    yield 'long-style-attribute', fill(size, '<body style="', 'color:red;', '">')
    yield 'noscript-unclosed', fill(size, '<body text=red>', '<div><noscript><b>x</div>')
    yield 'noscript-in-comments', fill(size, '<body text=red>', '<noscript><!--</noscript><noscript>--></noscript>')
    # The CSS reader's.
    yield 'layer-statement', fill(size, '@layer ', lambda i: 'l%d,' % i, 'z;body{color:red}')
    yield 'layer-blocks', fill(size, '', lambda i: '@layer l%d{body{color:red}}' % i)
    yield 'layer-revert', fill(size, '@layer l{body{color:red}}', lambda i: '@layer l%d{body{color:revert-layer}}' % i)
    yield 'layer-dotted-name', fill(size, '@layer l', lambda i: '.l%d' % i, '{body{color:red}}')
    yield 'selector-list', fill(size, 'body', lambda i: ',.c%d' % i, '{color:red}')
    yield 'many-rules', fill(size, '', lambda i: '.c%d{color:red}' % i, 'body{color:red}')
    yield 'classes-in-compound', fill(size, 'body', lambda i: '.c%d' % i, '{color:red}')
    yield 'ids-in-compound', fill(size, 'body', lambda i: '#i%d' % i, '{color:red}')
    yield 'attribute-selectors', fill(size, 'body', lambda i: '[a%d]' % i, '{color:red}')
    half = size // 2
    classes = fill(half, '<body text=red class="', lambda i: 'c%d ' % i, '">')
    yield 'class-rules-on-many-classes', fill(size - len(classes), '<style>', lambda i: '.d%d{color:red}' % i, '</style>') + classes
    attrs = fill(half, '<body text=red', lambda i: ' a%d=x' % i, '>')
    yield 'attribute-rules-on-many-attributes', fill(size - len(attrs), '<style>', lambda i: '[b%d]{color:red}' % i, '</style>') + attrs
    value = fill(half, '<body text=red title="', 'a', '">')
    yield 'substring-selectors-on-long-value', fill(size - len(value), '<style>', lambda i: '[title*=%sb]{color:red}' % ('a' * 200), '</style>') + value
    deep = '<body text=red>' + '<div>' * 200
    yield 'has-lang-over-a-deep-page', fill(size // 2, '<style>', 'body:has(:lang(zz)){color:red}', '</style>') + \
        fill(size - size // 2, deep, '<br>')
    yield 'has-nth-child-of-over-siblings', fill(size // 2, '<style>', 'body:has(:nth-child(2n of .x)){color:red}', '</style>') + \
        fill(size - size // 2, '<body text=red>', '<p>')
    yield 'nesting-parent-lists', nested(size, 'body,html{', '&,& a,& b{color:red;', '}', '}')
    yield 'is-long-list', fill(size, 'body:is(', lambda i: '.c%d,' % i, 'body){color:red}')
    yield 'nth-child-of-long-list', fill(size, 'body:nth-child(1 of ', lambda i: '.c%d,' % i, 'body){color:red}')
    yield 'has-is-over-many-elements', fill(size // 2, '<style>', 'body:has(:is(.a,.b,.c,.d,.e,.f,.g,.h)){color:red}', '</style>') + \
        fill(size - size // 2, '<body text=red>', '<p>')
    yield 'important-in-many-layers', fill(size, '', lambda i: '@layer l%d{body{color:red!important}}' % i)
    yield 'long-declaration-list', fill(size, 'body{', 'color:red;', '}')
    yield 'nested-rules', nested(size, '', 'body{color:red;', '}')
    yield 'nested-is', nested(size, 'body', ':is(', ')', '{color:red}')
    yield 'nested-not', nested(size, 'body', ':not(', ')', '{color:red}')
    yield 'nested-has', nested(size, 'body', ':has(', ')', '{color:red}')
    yield 'nested-media', nested(size, '', '@media screen{', '}', 'body{color:red}')
    yield 'nested-supports', nested(size, '', '@supports (color:red){', '}', 'body{color:red}')
    yield 'long-media-query', fill(size, '@media ', 'screen and (min-width:1px) and ', 'screen{body{color:red}}')
    yield 'long-supports-condition', fill(size, '@supports ', '(color:red) and ', '(color:red){body{color:red}}')
    yield 'long-identifier', fill(size, 'body{color:red}.', 'x', '{color:red}')
    yield 'long-string', fill(size, 'body{color:red;content:"', 'x', '"}')
    yield 'long-comment-css', fill(size, 'body{color:red}/*', 'x', '*/')
    yield 'long-url', fill(size, 'body{color:red;background-image:url(', 'x', ')}')


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    folder = args.pop(0)
    sizes, only = SIZES, None
    while args:
        flag = args.pop(0)
        if flag == '--sizes':
            sizes = [int(s) for s in args.pop(0).split(',')]
        elif flag == '--only':
            only = set(args.pop(0).split(','))
        else:
            sys.exit(__doc__)
    os.makedirs(folder, exist_ok=True)
    for size in sizes:
        for name, text in families(size):
            if only and name not in only:
                continue
            data = text.encode()
            assert len(data) <= size, (name, len(data))
            with open(os.path.join(folder, '%s-%d.txt' % (name, size)), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
