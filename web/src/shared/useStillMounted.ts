import { useCallback, useEffect, useRef } from "react";

/**
 * A check for code that resumes after an await: false once the component has left the page,
 * so a late answer does not set the state of a component that is gone.
 */
export function useStillMounted(): () => boolean {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return useCallback(() => mounted.current, []);
}
