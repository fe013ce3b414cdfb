// Lint rules of the page set: the recommended JavaScript and TypeScript rules and the rules of hooks.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['node_modules/', 'prayer/tz/zonedata.generated.ts'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Views keep their state in shared web storage: an effect writes it and shows the outcome (a failed
      // write's alert) in the view's own state, which this rule would refuse.
      'react-hooks/set-state-in-effect': 'off',
    },
  },
  // Tests feed malformed values on purpose.
  { files: ['**/*.test.{ts,tsx}'], rules: { '@typescript-eslint/no-explicit-any': 'off' } },
  // Build scripts and tool configuration run in Node.
  { files: ['**/*.{js,mjs}', '*.config.ts'], languageOptions: { globals: globals.node } },
);
