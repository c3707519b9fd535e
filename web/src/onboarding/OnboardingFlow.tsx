import { useState } from "react";
import { COLORS } from "../shared/styles";
import { DoneStep } from "./DoneStep";
import { ReadinessStep } from "./ReadinessStep";
import { TranscriptionStep } from "./TranscriptionStep";
import { WelcomeStep } from "./WelcomeStep";

type Step = "welcome" | "readiness" | "transcription" | "done";

/** The first run: welcome, the check of this computer, transcription set-up, the hotkey; no way back. */
export function OnboardingFlow({ onComplete }: { onComplete: () => void }) {
  const [step, setStep] = useState<Step>("welcome");
  return (
    <div
      className="h-screen flex-col items-center justify-center p-8"
      style={{ background: COLORS.background, color: "#eeeeee", overflowY: "auto" }}
    >
      {step === "welcome" && <WelcomeStep onNext={() => setStep("readiness")} />}
      {step === "readiness" && <ReadinessStep onNext={() => setStep("transcription")} />}
      {step === "transcription" && <TranscriptionStep onNext={() => setStep("done")} />}
      {step === "done" && <DoneStep onFinish={onComplete} />}
    </div>
  );
}
