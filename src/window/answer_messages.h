#pragma once
// The messages between the window and its extension in the page's web process, which
// carry large answers through shared blocks (answer_buffers.h). The extension is a
// library of its own (window/gtk/web_process), so this header names only texts and
// numbers and includes nothing.

namespace tarvelo::answer_messages {

// What both sides speak; an extension that says another version is not used.
inline constexpr unsigned version = 1;

// Extension to window, once its page exists: "(u)", the version.
inline constexpr char const* ready = "tarvelo.answers.ready";
// Window to extension: "(ut)", a block's id and size, with its descriptor.
inline constexpr char const* block = "tarvelo.answers.block";
// Window to extension: "(u)", a block the window gave up.
inline constexpr char const* drop = "tarvelo.answers.drop";
// Window to extension: "(utd)", a block's id, the length of the answer's JSON text at
// its start and the page's number for the call. The reply, "(b)": whether the page
// took it (false: the window sends the answer the ordinary way).
inline constexpr char const* answer = "tarvelo.answers.answer";

// The page's function that takes an answer: (call number, JSON text) -> whether a
// call was waiting for it. Defined by the bridge script, not enumerable.
inline constexpr char const* page_function = "__tarvelo_answer";

// The extension's initialisation data: "(s)", the origin of the app's own pages, the
// only pages it hands answers to.
inline constexpr char const* initialization_type = "(s)";

}
