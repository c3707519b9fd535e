import { useEffect, useRef, useState } from "react";
import { commands } from "../../api/commands";
import { useStillMounted } from "../../shared/useStillMounted";
import type { DictionaryView } from "../../types/core";

/** The custom terms and the fuzzy switch; one add or remove at a time. */
export function useDictionary() {
  const [terms, setTerms] = useState<string[]>([]);
  const [fuzzy, setFuzzy] = useState(true);
  const [pending, setPending] = useState(false);
  const busy = useRef(false); // Guards a second request before React has re-rendered.
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getCustomDictionary().then(
      (view) => {
        if (!mounted()) return;
        setTerms(view.terms);
        setFuzzy(view.fuzzy_enabled);
      },
      () => {},
    );
  }, [mounted]);

  const request = async (send: () => Promise<DictionaryView>, onDone?: () => void) => {
    busy.current = true;
    setPending(true);
    try {
      const view = await send();
      if (mounted()) {
        setTerms(view.terms);
        onDone?.();
      }
    } catch {
      // The core's dictionary errors are not shown here.
    } finally {
      busy.current = false;
      if (mounted()) setPending(false);
    }
  };

  const add = (term: string, onAdded: () => void) => {
    if (!term || busy.current) return;
    void request(() => commands.addDictionaryTerm(term), onAdded);
  };
  const remove = (term: string) => void request(() => commands.removeDictionaryTerm(term));

  const toggleFuzzy = async () => {
    const next = !fuzzy;
    setFuzzy(next);
    try {
      await commands.setDictionaryFuzzy(next);
    } catch {
      if (mounted()) setFuzzy(!next);
    }
  };

  return { terms, fuzzy, pending, add, remove, toggleFuzzy };
}
