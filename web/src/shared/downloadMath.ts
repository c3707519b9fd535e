export const MIB = 1048576;
export const MODEL_EXPECTED_BYTES = 147964211;

/** Nearest whole percent of done / total; 0 while the total is unknown. */
export function downloadPercent(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

export function megabytes(bytes: number, decimals: number): string {
  return (bytes / MIB).toFixed(decimals);
}
