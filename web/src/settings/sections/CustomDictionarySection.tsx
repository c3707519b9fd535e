import { useState } from "react";
import { COLORS } from "../../shared/styles";
import { DictionaryTerms } from "./DictionaryTerms";
import { SMALL_KNOB } from "./Switch";
import { SwitchRow } from "./SwitchRow";
import { useDictionary } from "./useDictionary";

const addButtonOff = { background: COLORS.inputBorder, color: COLORS.textSoft, cursor: "not-allowed" };

/** Words the transcripts must spell right, and the fuzzy auto-correction switch. */
export function CustomDictionarySection() {
  const { terms, fuzzy, pending, add, remove, toggleFuzzy } = useDictionary();
  const [input, setInput] = useState("");
  const term = input.trim();
  const canAdd = term !== "";
  const addTyped = () => add(term, () => setInput(""));

  return (
    <div className="flex-col gap-3">
      <div className="tsr-prose">
        Add names, brands, or jargon Tessaryn keeps getting wrong. It'll spell them right from now on, even offline.
      </div>
      <div className="flex gap-2">
        <input
          type="text"
          aria-label="New dictionary term"
          className="tsr-input tsr-text-input"
          value={input}
          placeholder="e.g. Tessaryn, Mara Okonkwo, KDP"
          spellCheck={false}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") addTyped();
          }}
          style={{ flex: 1, minWidth: 0 }}
        />
        <button type="button" disabled={pending || !canAdd} onClick={addTyped} className="tsr-button tsr-primary tsr-compact"
          style={canAdd ? undefined : addButtonOff}>
          ADD
        </button>
      </div>
      <DictionaryTerms terms={terms} onRemove={remove} />
      <SwitchRow
        title="Auto-correct close misspellings"
        subtitle={'Fixes near misses like "Tessarin" into "Tessaryn". Turn off if it ever over-corrects.'}
        subtitleLineHeight={1.5}
        on={fuzzy}
        lit={fuzzy}
        knob={SMALL_KNOB}
        onToggle={toggleFuzzy}
      />
    </div>
  );
}
