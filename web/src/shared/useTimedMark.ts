import { useCallback, useEffect, useRef, useState } from "react";

/** A mark ("SAVED", "COPIED") shown for `ms` after each call of the returned function. */
export function useTimedMark(ms: number): [boolean, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const mark = useCallback(() => {
    setShown(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setShown(false), ms);
  }, [ms]);
  return [shown, mark];
}
