import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import "./styles/index.css";

async function start() {
  // Development only: without the program around it, a stand-in core answers the page.
  if (import.meta.env.DEV && !window.webkit?.messageHandlers?.tessaryn) {
    const { startDevBackend } = await import("./testing/devBackend");
    startDevBackend();
  }
  const container = document.getElementById("root");
  if (container) {
    createRoot(container).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  }
}

void start();
