import { SMALL_KNOB } from "./Switch";
import { SwitchRow } from "./SwitchRow";
import { ModelDownloading, ModelInstalled, ModelOffer } from "./ModelPanels";
import { useLocalWhisper } from "./useLocalWhisper";

/** The local speech engine's switch and its model: status, download with progress, delete. */
export function LocalWhisperSection() {
  const { status, phase, progress, error, useLocal, toggle, download, remove } = useLocalWhisper();
  const installed = status?.installed === true;
  const lit = useLocal && installed;

  const subtitle = !installed
    ? "Install the model below to enable."
    : useLocal
      ? "On-device. No OpenAI Whisper API calls."
      : "Off. Cloud OpenAI Whisper API is used.";

  return (
    <div className="flex-col gap-3">
      <SwitchRow
        title="Use Local Whisper for transcription"
        subtitle={subtitle}
        faded={!installed}
        on={useLocal}
        lit={lit}
        disabled={!installed}
        knob={SMALL_KNOB}
        onToggle={toggle}
      />
      {phase === "downloading" ? (
        <ModelDownloading name={status?.display_name} progress={progress} />
      ) : installed && status ? (
        <ModelInstalled status={status} error={error} onDelete={remove} />
      ) : (
        <ModelOffer error={error} onDownload={download} />
      )}
    </div>
  );
}
