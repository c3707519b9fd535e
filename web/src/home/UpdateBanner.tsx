import { useEffect, useState } from "react";
import { check, relaunch, type Update } from "../shell";
import { COLORS } from "../shared/styles";
import { pageStore } from "../store/pageStore";
import { useStillMounted } from "../shared/useStillMounted";

type BannerState = "idle" | "installing" | "error";

function OfferButtons({ onInstall }: { onInstall: () => void }) {
  return (
    <span className="flex" style={{ gap: 6, flexShrink: 0 }}>
      <button type="button" className="tsr-button tsr-primary" style={{ padding: "6px 10px", fontSize: 10 }} onClick={onInstall}>
        INSTALL
      </button>
      <button
        type="button"
        className="tsr-button tsr-secondary tsr-hover-accent"
        title="Hide until next launch"
        style={{ padding: "6px 10px", fontSize: 10 }}
        onClick={() => pageStore.getState().hideUpdateOffer()}
      >
        LATER
      </button>
    </span>
  );
}

/** The offer of a newer version, checked each time the home page is shown until "LATER". */
export function UpdateBanner() {
  const [offer, setOffer] = useState<Update | null>(null);
  const hidden = pageStore((s) => s.updateOfferHidden);
  const [state, setState] = useState<BannerState>("idle");

  const mounted = useStillMounted(); // An answer after the page was left is dropped.

  useEffect(() => {
    if (pageStore.getState().updateOfferHidden) return;
    check().then(
      (update) => mounted() && update?.available && setOffer(update),
      () => {},
    );
  }, [mounted]);

  if (!offer || hidden) return null;

  const install = async () => {
    setState("installing");
    try {
      await offer.downloadAndInstall();
      await relaunch();
    } catch {
      setState("error");
    }
  };

  const text =
    state === "idle"
      ? `🎉 Tessaryn ${offer.version} is available`
      : state === "installing"
        ? "Installing… the app will restart itself."
        : "Update failed. Try Settings → Updates.";

  return (
    <div
      className="w-full max-w-sm flex items-center justify-between"
      style={{
        background: COLORS.updateBanner,
        border: `1px solid ${COLORS.accent}`,
        borderRadius: 6,
        color: "#ffffff",
        fontSize: 11,
        padding: "10px 12px",
        gap: 10,
      }}
    >
      <span style={{ lineHeight: 1.4 }}>{text}</span>
      {state === "idle" && <OfferButtons onInstall={install} />}
    </div>
  );
}
