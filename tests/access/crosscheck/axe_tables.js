// Runs axe-core's table rules over HTML pages in jsdom and prints each violation on one line:
// page, rule, table number (1 for the page's first table), and the place of the element
// axe names: "row.cell" for a th or td (rows counted in document order within their table,
// cells within their row, both from 0), "caption" or "table".
// Usage: node axe_tables.js NODE_MODULES PAGE...
'use strict';
const fs = require('fs');
const path = require('path');

const modules = process.argv[2];
const pages = process.argv.slice(3);
const { JSDOM } = require(path.join(modules, 'jsdom'));
const axeSource = fs.readFileSync(path.join(modules, 'axe-core', 'axe.min.js'), 'utf8');

const RULES = ['td-headers-attr', 'th-has-data-cells', 'td-has-header', 'scope-attr-valid',
               'table-duplicate-name', 'table-fake-caption', 'empty-table-header'];

function place(element) {
    const table = element.closest('table');
    const document = element.ownerDocument;
    const tables = Array.from(document.querySelectorAll('table'));
    const number = tables.indexOf(table) + 1;
    const name = element.localName;
    if (name === 'td' || name === 'th') {
        const rows = Array.from(table.querySelectorAll('tr')).filter(r => r.closest('table') === table);
        const tr = element.parentElement;
        const cells = Array.from(tr.children).filter(c => c.localName === 'td' || c.localName === 'th');
        return `${number}\t${rows.indexOf(tr)}.${cells.indexOf(element)}`;
    }
    return `${number}\t${name === 'caption' ? 'caption' : 'table'}`;
}

async function main() {
    for (const page of pages) {
        const dom = new JSDOM(fs.readFileSync(page, 'utf8'),
                              { runScripts: 'outside-only', pretendToBeVisual: true });
        dom.window.eval(axeSource);
        const results = await dom.window.axe.run(dom.window.document, {
            runOnly: { type: 'rule', values: RULES },
            elementRef: true,
            resultTypes: ['violations'],
        });
        for (const violation of results.violations) {
            for (const node of violation.nodes) {
                process.stdout.write(`${page}\t${violation.id}\t${place(node.element)}\n`);
            }
        }
        dom.window.close();
    }
}

main().catch(error => {
    process.stderr.write(String(error && error.stack || error) + '\n');
    process.exit(1);
});
