// Placeholder until this view is built: shows its own name so the routing can be seen and tested.
export default function GoHintWindow() {
  return (
    <div dir="rtl" data-view="GoHintWindow">
      GoHintWindow
    </div>
  );
}
