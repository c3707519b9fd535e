// Every message the pages write to the web view's console starts with this prefix.
const PREFIX = "[Tessaryn] ";

export const log = {
  info: (text: string, ...rest: unknown[]) => console.log(PREFIX + text, ...rest),
  warn: (text: string, ...rest: unknown[]) => console.warn(PREFIX + text, ...rest),
  error: (text: string, ...rest: unknown[]) => console.error(PREFIX + text, ...rest),
};
