import { useCallback, useState } from "react";
import type { DownloadProgress } from "../types/core";
import { isDownloadProgress } from "../types/guards";
import { log } from "./log";
import { useSubscription } from "./useSubscription";

export const DOWNLOAD_PROGRESS_EVENT = "whisper-model-download-progress";

export interface ByteProgress {
  done: number;
  total: number;
}

const NOTHING_YET: ByteProgress = { done: 0, total: 0 };

/**
 * Follows the model download's progress events, also of a download another page started.
 * `onPhase` sees each well-formed event's phase after the bytes are taken.
 */
export function useDownloadProgress(onPhase: (phase: DownloadProgress["phase"]) => void) {
  const [progress, setProgress] = useState<ByteProgress>(NOTHING_YET);
  useSubscription(DOWNLOAD_PROGRESS_EVENT, (payload) => {
    if (!isDownloadProgress(payload)) return log.warn(`Ignoring ${DOWNLOAD_PROGRESS_EVENT} with an unexpected payload:`, payload);
    setProgress({ done: payload.bytes_downloaded, total: payload.total_bytes });
    onPhase(payload.phase);
  });
  const reset = useCallback(() => setProgress(NOTHING_YET), []);
  return { progress, reset };
}
