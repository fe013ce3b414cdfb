// Placeholder until this view is built: shows its own name and variant so the routing can be seen and
// tested.
export type CountdownVariant = 'classic' | 'ring';

export default function CountdownWidget({ variant = 'classic' }: { variant?: CountdownVariant }) {
  return (
    <div dir="rtl" data-view="CountdownWidget" data-variant={variant}>
      CountdownWidget {variant}
    </div>
  );
}
