// Printing a page through the toolkit's print dialog. A page's print request (window.print() in the page
// or in a frame of it, as the HTML receipt does) opens the dialog over the page's window, for the frame that
// asked; there the user prints on paper or saves a PDF. On Linux the window backend attaches this to every
// web view (gtk/print_dialog.cpp); WebView2 shows its own dialog on Windows.
//
// With test hooks on, the journal records "print-dialog" {window} when a request opens the dialog and
// "print-done" {window, ok, error?} when a job the dialog started ends, and the control command
// "print-dialog" {op} acts on the open dialog: "list" answers [{title, printer}], "cancel" closes it,
// "pdf" {path} picks the toolkit's file printer writing a PDF to path and prints once that printer is
// selected (answers {printed: false} until then, so the caller asks again).
#pragma once

namespace kovra::platform {

inline constexpr const char* kPrintDialogJournal = "print-dialog";
inline constexpr const char* kPrintDoneJournal = "print-done";
inline constexpr const char* kPrintDialogControl = "print-dialog";

}  // namespace kovra::platform
