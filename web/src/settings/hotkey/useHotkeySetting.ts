import { useEffect, useState } from "react";
import { commands } from "../../api/commands";
import { log } from "../../shared/log";
import { useStillMounted } from "../../shared/useStillMounted";
import type { HotkeyConfig } from "../../types/core";
import { INITIAL_EDITOR, editorFromHotkey, hotkeyErrorText, hotkeyFromEditor, type EditorState } from "./hotkeyEditorState";

/** The stored hotkey, the editor's choices, and APPLY with its error. */
export function useHotkeySetting(markSaved: () => void) {
  const [current, setCurrent] = useState<HotkeyConfig | null>(null);
  const [editor, setEditor] = useState<EditorState>(INITIAL_EDITOR);
  const [error, setError] = useState<string | null>(null);
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getHotkey().then(
      (hotkey) => {
        if (!mounted()) return;
        setCurrent(hotkey);
        setEditor((e) => editorFromHotkey(e, hotkey));
      },
      (error) => log.error("get_hotkey failed:", error),
    );
  }, [mounted]);

  const apply = async () => {
    setError(null);
    const built = hotkeyFromEditor(editor);
    if ("error" in built) {
      setError(built.error);
      return;
    }
    try {
      await commands.setHotkey(built.hotkey);
      if (!mounted()) return;
      setCurrent(built.hotkey);
      markSaved();
    } catch (e) {
      if (mounted()) setError(hotkeyErrorText(e));
    }
  };

  return { current, editor, setEditor, error, apply };
}
