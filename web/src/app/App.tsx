import { useEffect, useState } from "react";
import { commands } from "../api/commands";
import { HudPage } from "../hud/HudPage";
import { useStillMounted } from "../shared/useStillMounted";
import { MainShell } from "./MainShell";
import { OnboardingFlow } from "../onboarding/OnboardingFlow";

/** The HUD window loads "index.html?view=hud"; every other address shows the main window's pages. */
export function isHudView(search: string): boolean {
  return new URLSearchParams(search).get("view") === "hud";
}

export function App() {
  const [hud] = useState(() => isHudView(window.location.search));
  return hud ? <HudPage /> : <MainWindow />;
}

function MainWindow() {
  // Empty until the core answers; a failed read counts as onboarded.
  const [onboarded, setOnboarded] = useState<boolean | null>(null);
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getHasOnboarded().then(
      (done) => mounted() && setOnboarded(done),
      () => mounted() && setOnboarded(true),
    );
  }, [mounted]);

  if (onboarded === null) return null;
  if (!onboarded) return <OnboardingFlow onComplete={() => setOnboarded(true)} />;
  return <MainShell />;
}
