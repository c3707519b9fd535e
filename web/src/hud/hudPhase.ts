// "failed": the dictation ended with a failure; the pill says which until the core hides it.
export type HudPhase = "idle" | "recording" | "transcribing" | "processing" | "pasting" | "failed";

export const HUD_BAR_COUNT = 22;
export const HUD_POLL_MS = 200;
export const HUD_TICK_MS = 1000;

const PHASE_LABELS: Record<Exclude<HudPhase, "recording" | "failed">, string> = {
  idle: "Ready",
  transcribing: "Transcribing",
  processing: "Processing",
  pasting: "Pasting",
};

/** The pill's label outside recording (while recording it shows the mode's label). */
export function hudPhaseLabel(phase: Exclude<HudPhase, "recording" | "failed">): string {
  return PHASE_LABELS[phase];
}

/** Whole seconds as m:ss, with no hour field: 0:00, 0:59, 1:00, 61:05. */
export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, "0")}`;
}

/** The bar animations: bar i of the recording wave and of the processing shimmer. */
export function waveBarTiming(i: number): { durationMs: number; delayMs: number } {
  return { durationMs: 700 + ((73 * i) % 350), delayMs: (60 * i) % 720 };
}

export function processBarTiming(i: number): { durationMs: number; delayMs: number } {
  return { durationMs: 900, delayMs: (40 * i) % 520 };
}
