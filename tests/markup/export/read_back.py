#!/usr/bin/env python3
"""Reads a corpus of exported tables back with real readers and compares the cells.

For each NAME.cells (rows of cells, tab-separated, with \\n \\t \\\\ escapes) and NAME.head
(the number of head rows) of the corpus folder: NAME.md through pandoc's gfm reader,
NAME.csv through pandoc's csv reader and Python's csv module, NAME.tsv through Python's csv
module, NAME.json through Python's json module. NAME.filled, when there, is the grid with
each span's text in all its slots, as the Markdown holds it. pandoc runs once for the whole
corpus. Prints one line per difference; exits 1 when there is any.
"""
import csv
import io
import json
import os
import subprocess
import sys

corpus = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))


def unescape(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == '\\' and i + 1 < len(field):
            out.append({'n': '\n', 't': '\t', '\\': '\\'}[field[i + 1]])
            i += 2
        else:
            out.append(field[i])
            i += 1
    return ''.join(out)


def grid(path):
    with open(path, encoding='utf-8', newline='') as f:
        return [[unescape(c) for c in line.rstrip('\n').split('\t')] for line in f]


def stringify(node):
    """The text of pandoc inlines or blocks, line breaks as LF."""
    if isinstance(node, list):
        return ''.join(stringify(n) for n in node)
    kind, content = node['t'], node.get('c')
    if kind == 'Str':
        return content
    if kind in ('Space', 'SoftBreak'):
        return ' '
    if kind == 'LineBreak':
        return '\n'
    if kind == 'RawInline':
        return '\n' if content[1].lower().startswith('<br') else content[1]
    if kind == 'Code':
        return content[1]
    if kind == 'Link':
        return stringify(content[1])
    if kind in ('Plain', 'Para', 'Emph', 'Strong', 'Strikeout'):
        return stringify(content)
    raise ValueError('unexpected pandoc node ' + kind)


def table_rows(block):
    """Header row and body rows of a pandoc Table, as lists of cell texts."""
    _, _, _, head, bodies, _ = block['c']
    rows = [r for r in head[1]]
    for body in bodies:
        rows += body[2] + body[3]
    return [[stringify(cell[4]) for cell in row[1]] for row in rows]


names = sorted(n[:-6] for n in os.listdir(corpus) if n.endswith('.cells'))
with open(os.path.join(corpus, 'manifest'), 'w') as manifest:
    for name in names:
        manifest.write(f'{name}.md gfm\n{name}.csv csv\n')
result = subprocess.run(
    ['pandoc', '-f', 'markdown', '-t', 'json', '--lua-filter', os.path.join(here, 'read_tables.lua')],
    input='', capture_output=True, text=True, env=dict(os.environ, QUILLET_CORPUS=corpus))
if result.returncode != 0:
    print('pandoc failed:', result.stderr)
    sys.exit(1)
read = {}
for div in json.loads(result.stdout)['blocks']:
    tables = [b for b in div['c'][1] if b['t'] == 'Table']
    read[div['c'][0][0]] = table_rows(tables[0]) if tables else None

failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f'{what}: read {got!r}, expected {want!r}')


for name in names:
    cells = grid(os.path.join(corpus, name + '.cells'))
    with open(os.path.join(corpus, name + '.head')) as f:
        head = int(f.read())
    filled_path = os.path.join(corpus, name + '.filled')
    filled = grid(filled_path) if os.path.exists(filled_path) else cells
    width = len(cells[0])
    # Markdown: the last head row is the header, earlier ones open the body; cell text is
    # trimmed by every Markdown reader.
    md_rows = [filled[head - 1] if head else [''] * width] + filled[:max(head - 1, 0)] + filled[head:]
    expect(name + '.md (pandoc gfm)', read[name + '.md'],
           [[c.replace('\t', ' ').strip() for c in row] for row in md_rows])
    # pandoc's csv reader takes a cell's white space, line breaks too, for one blank.
    expect(name + '.csv (pandoc csv)', read[name + '.csv'],
           [[c.replace('\n', ' ').replace('\t', ' ').strip() for c in row] for row in cells])
    for suffix, delimiter in (('.csv', ','), ('.tsv', '\t')):
        with open(os.path.join(corpus, name + suffix), encoding='utf-8', newline='') as f:
            expect(name + suffix + ' (python csv)', list(csv.reader(f, delimiter=delimiter)), cells)
    with open(os.path.join(corpus, name + '.json'), encoding='utf-8') as f:
        data = json.load(f)
    if head == 0:
        expect(name + '.json', data, cells)
    else:
        # An object holds the cells, not the slots a span covers: the texts that are not empty.
        expect(name + '.json', [[v for v in o.values() if v] for o in data],
               [[c for c in row if c] for row in cells[head:]])

for failure in failures:
    print(failure)
print(f'{len(names)} tables read back, {len(failures)} differences')
sys.exit(1 if failures else 0)
