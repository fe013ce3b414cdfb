// Lint rules of the page set: the recommended JavaScript and TypeScript rules, the rules of hooks, and the
// folders' order (scripts/web_layers.mjs, also checked by scripts/check_layers.mjs), marked as it is typed.
import { dirname, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { pageImportProblem, resolveImport } from '../scripts/web_layers.mjs';

const web = dirname(fileURLToPath(import.meta.url));
const webRel = (path) => relative(web, path).split('\\').join('/');

const layers = {
  rules: {
    order: {
      meta: { type: 'problem', schema: [], messages: { wrong: '{{from}} may not import {{spec}} ({{why}})' } },
      create(context) {
        const from = webRel(context.filename);
        const check = (node) => {
          if (node?.type !== 'Literal' || typeof node.value !== 'string' || !/^\.{1,2}\//.test(node.value)) return;
          const why = pageImportProblem(from, webRel(resolveImport(context.filename, node.value)));
          if (why !== null) context.report({ node, messageId: 'wrong', data: { from, spec: node.value, why } });
        };
        const isViMock = (callee) =>
          callee.type === 'MemberExpression' &&
          callee.object.type === 'Identifier' &&
          callee.object.name === 'vi' &&
          ['mock', 'doMock', 'importActual'].includes(callee.property.name);
        return {
          ImportDeclaration: (node) => check(node.source),
          ExportNamedDeclaration: (node) => check(node.source),
          ExportAllDeclaration: (node) => check(node.source),
          ImportExpression: (node) => check(node.source),
          CallExpression: (node) => {
            if (isViMock(node.callee)) check(node.arguments[0]);
          },
        };
      },
    },
  },
};

export default tseslint.config(
  { ignores: ['node_modules/', 'prayer/tz/zonedata.generated.ts'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { layers },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Views keep their state in shared web storage: an effect writes it and shows the outcome (a failed
      // write's alert) in the view's own state, which this rule would refuse.
      'react-hooks/set-state-in-effect': 'off',
      'layers/order': 'error',
    },
  },
  // Tests feed malformed values on purpose.
  { files: ['**/*.test.{ts,tsx}'], rules: { '@typescript-eslint/no-explicit-any': 'off' } },
  // Build scripts and tool configuration run in Node.
  { files: ['**/*.{js,mjs}', '*.config.ts'], languageOptions: { globals: globals.node } },
);
