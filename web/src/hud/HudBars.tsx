import { HUD_BAR_COUNT, processBarTiming, waveBarTiming } from "./hudPhase";

const BAR_INDEXES = Array.from({ length: HUD_BAR_COUNT }, (_, i) => i);

function Bars({ kind }: { kind: "wave" | "process" }) {
  const wave = kind === "wave";
  return (
    <div
      data-testid={wave ? "wave-bars" : "process-bars"}
      className="flex items-center justify-center flex-1"
      style={{ height: 28, gap: 3 }}
    >
      {BAR_INDEXES.map((i) => {
        const { durationMs, delayMs } = wave ? waveBarTiming(i) : processBarTiming(i);
        return (
          <span
            key={i}
            style={{
              display: "block",
              flexShrink: 0,
              width: 3,
              height: wave ? 26 : 20,
              borderRadius: 2,
              background: "#8a8a8a",
              transformOrigin: "center",
              animation: `${wave ? "tsr-bar-wave" : "tsr-bar-process"} ${durationMs}ms ease-in-out ${delayMs}ms infinite`,
            }}
          />
        );
      })}
    </div>
  );
}

export const WaveBars = () => <Bars kind="wave" />;
export const ProcessBars = () => <Bars kind="process" />;

/** The HUD page's own keyframes. */
export const HUD_KEYFRAMES = `
@keyframes tsr-bar-wave {
  0%, 100% { transform: scaleY(0.25); }
  50% { transform: scaleY(1); }
}
@keyframes tsr-bar-process {
  0%, 100% { transform: scaleY(0.4); opacity: 0.5; }
  50% { transform: scaleY(1); opacity: 1; }
}
`;
