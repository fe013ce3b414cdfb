// A picture imported with "?inline" is its data URI.
declare module '*.webp?inline' {
  const uri: string;
  export default uri;
}
