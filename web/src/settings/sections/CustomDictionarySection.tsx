import { useEffect, useRef, useState } from "react";
import { commands } from "../../api/commands";
import { COLORS, primaryButton } from "../../shared/styles";
import type { DictionaryView } from "../../types/core";
import { Switch, switchRowStyle } from "./Switch";

/** Words the transcripts must spell right, and the fuzzy auto-correction switch. */
export function CustomDictionarySection() {
  const [terms, setTerms] = useState<string[]>([]);
  const [fuzzy, setFuzzy] = useState(true);
  const [input, setInput] = useState("");
  const [pending, setPending] = useState(false);
  const busy = useRef(false); // Guards a second request before React has re-rendered.
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    commands.getCustomDictionary().then(
      (view) => {
        if (!live.current) return;
        setTerms(view.terms);
        setFuzzy(view.fuzzy_enabled);
      },
      () => {},
    );
    return () => {
      live.current = false;
    };
  }, []);

  const request = async (send: () => Promise<DictionaryView>, onDone?: () => void) => {
    busy.current = true;
    setPending(true);
    try {
      const view = await send();
      if (live.current) {
        setTerms(view.terms);
        onDone?.();
      }
    } catch {
      // The core's dictionary errors are not shown here.
    } finally {
      busy.current = false;
      if (live.current) setPending(false);
    }
  };

  const term = input.trim();
  const add = () => {
    if (!term || busy.current) return;
    void request(() => commands.addDictionaryTerm(term), () => setInput(""));
  };
  const remove = (t: string) => void request(() => commands.removeDictionaryTerm(t));

  const toggleFuzzy = async () => {
    const next = !fuzzy;
    setFuzzy(next);
    try {
      await commands.setDictionaryFuzzy(next);
    } catch {
      if (live.current) setFuzzy(!next);
    }
  };

  const canAdd = term !== "";
  return (
    <div className="flex-col" style={{ gap: 12 }}>
      <div style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.6 }}>
        Add names, brands, or jargon Tessaryn keeps getting wrong. It'll spell them right from now on, even offline.
      </div>
      <div className="flex" style={{ gap: 8 }}>
        <input
          type="text"
          aria-label="New dictionary term"
          className="tsr-input"
          value={input}
          placeholder="e.g. Tessaryn, Mara Okonkwo, KDP"
          spellCheck={false}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
          }}
          style={{
            flex: 1,
            minWidth: 0,
            background: COLORS.input,
            border: `1px solid ${COLORS.inputBorder}`,
            borderRadius: 6,
            color: COLORS.accent,
            fontSize: 12,
            padding: "8px 10px",
            userSelect: "text",
          }}
        />
        <button
          type="button"
          disabled={pending || !canAdd}
          onClick={add}
          style={
            canAdd
              ? { ...primaryButton, padding: "8px 14px", fontSize: 10 }
              : { ...primaryButton, padding: "8px 14px", fontSize: 10, background: COLORS.inputBorder, color: COLORS.textSoft, cursor: "not-allowed" }
          }
        >
          ADD
        </button>
      </div>
      {terms.length === 0 ? (
        <div style={{ fontSize: 10, color: COLORS.textFaint }}>No custom words yet. "Tessaryn" is always handled automatically.</div>
      ) : (
        <ul aria-label="Dictionary terms" className="flex" style={{ flexWrap: "wrap", gap: 6, listStyle: "none" }}>
          {terms.map((t, index) => (
            <li
              key={`${index}:${t}`}
              style={{
                display: "inline-flex",
                alignItems: "center",
                gap: 6,
                background: COLORS.switchedOnRow,
                border: "1px solid #1f5566",
                borderRadius: 12,
                color: "#ffffff",
                fontSize: 12,
                padding: "3px 6px 3px 10px",
              }}
            >
              <span>{t}</span>
              <button
                type="button"
                aria-label={`Remove ${t}`}
                onClick={() => remove(t)}
                style={{ background: "transparent", border: "none", color: "#7fb8c8", fontSize: 10, padding: "0 3px" }}
              >
                ✕
              </button>
            </li>
          ))}
        </ul>
      )}
      <div style={switchRowStyle(fuzzy)}>
        <div className="flex-col" style={{ gap: 3 }}>
          <span style={{ color: "#ffffff", fontSize: 12, fontWeight: 700 }}>Auto-correct close misspellings</span>
          <span style={{ color: fuzzy ? COLORS.textStrong : COLORS.textSoft, fontSize: 10, lineHeight: 1.5 }}>
            Fixes near misses like "Tessarin" into "Tessaryn". Turn off if it ever over-corrects.
          </span>
        </div>
        <Switch
          label="Auto-correct close misspellings"
          on={fuzzy}
          lit={fuzzy}
          knob={{ size: 16, onAt: 21, offAt: 3, onColor: COLORS.background, offColor: COLORS.textSoft }}
          onToggle={toggleFuzzy}
        />
      </div>
    </div>
  );
}
