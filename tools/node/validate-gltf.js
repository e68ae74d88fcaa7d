#!/usr/bin/env node
// Runs the reference glTF 2.0 validator over the given .glb/.gltf files and folders (searched recursively).
// Prints one line per file with its counts and one line per error (warnings with --warnings), then a total.
// Exit status: 0 when no file has an error, 1 when one has, 2 on bad arguments or a file that cannot be read.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

const args = process.argv.slice(2);
const showWarnings = args.includes('--warnings');
const roots = args.filter((a) => !a.startsWith('--'));
if (roots.length === 0) {
  console.error('usage: validate-gltf.js [--warnings] <file or folder>...');
  process.exit(2);
}

function collect(p, out) {
  const st = fs.statSync(p);
  if (st.isDirectory()) {
    for (const name of fs.readdirSync(p).sort()) collect(path.join(p, name), out);
  } else if (/\.(glb|gltf)$/i.test(p)) {
    out.push(p);
  }
}

async function main() {
  const files = [];
  for (const r of roots) collect(r, files);
  let errors = 0, warnings = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 0,
      externalResourceFunction: (uri) => Promise.resolve(
          new Uint8Array(fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(uri))))),
    });
    const n = report.issues;
    errors += n.numErrors;
    warnings += n.numWarnings;
    console.log(`${file}: ${n.numErrors} errors, ${n.numWarnings} warnings`);
    for (const m of n.messages) {
      if (m.severity === 0 || (showWarnings && m.severity === 1))
        console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
    }
  }
  console.log(`validated ${files.length} files: ${errors} errors, ${warnings} warnings`);
  process.exit(errors > 0 ? 1 : 0);
}

main().catch((e) => { console.error(e && e.stack || String(e)); process.exit(2); });
