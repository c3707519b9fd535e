// The main window's shared store: the recording status, the shown mode, the last result with its
// one-level undo, and the mode whose AI key is missing. Never saved anywhere.
import { create } from "zustand";
import { commands } from "../api/commands";
import { log } from "../shared/log";
import type { DictationFailure } from "../shared/dictationFailure";
import { DEFAULT_MODE, isKnownModeId } from "../shared/modes";

export interface PageValues {
  isRecording: boolean;
  currentMode: string;
  lastTranscription: string | null;
  lastCleared: string | null;
  apiKeyMissingFor: string | null;
  /** The last failed dictation, shown under the last result until a dictation succeeds. */
  lastFailure: DictationFailure | null;
  /** "LATER" on the update offer: hidden until the program starts again. */
  updateOfferHidden: boolean;
}

export interface PageActions {
  setRecording(recording: boolean): void;
  /** A mode chosen on the page: shown at once, result and undo dropped, then sent to the core. */
  setMode(id: string): void;
  /** A mode reported by the core: shown, nothing else changes and nothing is sent. */
  setModeFromBackend(id: string): void;
  setLastTranscription(text: string): void;
  clearLastResult(): void;
  undoClearResult(): void;
  loadModeFromBackend(): Promise<void>;
  setApiKeyMissingFor(label: string | null): void;
  setLastFailure(failure: DictationFailure | null): void;
  hideUpdateOffer(): void;
}

export type PageState = PageValues & PageActions;

export const INITIAL_PAGE_VALUES: PageValues = {
  isRecording: false,
  currentMode: DEFAULT_MODE,
  lastTranscription: null,
  lastCleared: null,
  apiKeyMissingFor: null,
  lastFailure: null,
  updateOfferHidden: false,
};

/** Sends a mode chosen on the page to the core without waiting for it. */
export function syncModeToCore(id: string): void {
  commands.setCurrentMode(id).catch((error) => log.error("Failed to sync mode to backend:", error));
}

export const pageStore = create<PageState>()((set, get) => ({
  ...INITIAL_PAGE_VALUES,
  setRecording: (recording) => set({ isRecording: recording }),
  setMode: (id) => {
    set({ currentMode: id, lastTranscription: null, lastCleared: null });
    syncModeToCore(id);
  },
  setModeFromBackend: (id) => set({ currentMode: id }),
  setLastTranscription: (text) => set({ lastTranscription: text, lastCleared: null }),
  clearLastResult: () => {
    // Only a shown result can be cleared; clearing again replaces the held one.
    const shown = get().lastTranscription;
    if (!shown) return;
    set({ lastCleared: shown, lastTranscription: null });
  },
  undoClearResult: () => {
    const held = get().lastCleared;
    if (held === null) return;
    set({ lastTranscription: held, lastCleared: null });
  },
  loadModeFromBackend: async () => {
    try {
      const id = await commands.getCurrentMode();
      if (isKnownModeId(id)) get().setModeFromBackend(id);
    } catch (error) {
      log.error("Failed to load mode from backend:", error);
    }
  },
  setApiKeyMissingFor: (label) => set({ apiKeyMissingFor: label }),
  setLastFailure: (failure) => set({ lastFailure: failure }),
  hideUpdateOffer: () => set({ updateOfferHidden: true }),
}));

/** Back to the initial values (each test starts from a fresh page). */
export function resetPageStore(): void {
  pageStore.setState(INITIAL_PAGE_VALUES);
}
