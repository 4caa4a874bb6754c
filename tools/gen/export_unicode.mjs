// Prints the Unicode 4.0.0 data the table generator needs as JSON:
// the general category of every BMP code point and the simple upper- and
// lower-case mappings, read from the pinned npm package.
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const pkg = '@unicode/unicode-4.0.0';
const require = createRequire(import.meta.url);
const root = path.dirname(require.resolve(`${pkg}/package.json`));
const version = require(`${pkg}/package.json`).version;

// Category numbers in the order of the Unicode Character Database.
const categories = [
  'Uppercase_Letter', 'Lowercase_Letter', 'Titlecase_Letter', 'Modifier_Letter',
  'Other_Letter', 'Nonspacing_Mark', 'Spacing_Mark', 'Enclosing_Mark',
  'Decimal_Number', 'Letter_Number', 'Other_Number', 'Connector_Punctuation',
  'Dash_Punctuation', 'Open_Punctuation', 'Close_Punctuation',
  'Initial_Punctuation', 'Final_Punctuation', 'Other_Punctuation',
  'Math_Symbol', 'Currency_Symbol', 'Modifier_Symbol', 'Other_Symbol',
  'Space_Separator', 'Line_Separator', 'Paragraph_Separator', 'Control',
  'Format', 'Surrogate', 'Private_Use', 'Unassigned',
];

const load = async (rel) =>
  (await import(pathToFileURL(path.join(root, rel)).href)).default;

const cat = new Array(0x10000).fill(-1);
for (const [i, name] of categories.entries()) {
  for (const cp of await load(`General_Category/${name}/code-points.mjs`)) {
    if (cp > 0xFFFF) continue;
    if (cat[cp] !== -1) throw new Error(`U+${cp.toString(16)} has two categories`);
    cat[cp] = i;
  }
}
const missing = cat.indexOf(-1);
if (missing !== -1) throw new Error(`U+${missing.toString(16)} has no category`);

const mapping = async (name) => {
  const out = {};
  for (const [from, to] of await load(`Simple_Case_Mapping/${name}/code-points.mjs`)) {
    if (from <= 0xFFFF && to <= 0xFFFF) out[from] = to;
  }
  return out;
};

process.stdout.write(JSON.stringify({
  version,
  categories: cat,
  upper: await mapping('Uppercase'),
  lower: await mapping('Lowercase'),
}));
