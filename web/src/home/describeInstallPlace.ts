/** Names the place the program runs from, for the install-location warning. */
export function describeInstallPlace(path: string): string {
  if (path.includes("/Downloads/")) return "Downloads";
  if (path.includes("/Desktop/")) return "Desktop";
  if (path.includes("/Volumes/")) return "a mounted disk image";
  if (path.includes("/media/")) return "a removable disk";
  return "a non-standard location";
}
