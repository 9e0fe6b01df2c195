#pragma once

// The rows the distillery's dialogs share: the period from the session, a
// reference row, and the buttons. Private to masterdata.

class QDialog;
class QGridLayout;
class QPushButton;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
} // namespace controls

namespace masterdata::internal {

// "caption [from] по [to]" in the grid's first row, both dates from the
// working period.
void addPeriodRow(QDialog &dialog, QGridLayout *grid, const char *caption, controls::TKivDateEdit *&from,
                  controls::TKivDateEdit *&to);
// "caption [reference edit]" across the grid's four columns.
controls::TKivRefEdit *addRefRow(QDialog &dialog, QGridLayout *grid, int row, const char *name, const char *caption,
                                 const char *reference);
// A button with its object name.
QPushButton *makeButton(QDialog &dialog, const char *name, const char *caption);
// OK (the default) and Cancel ("Отмена", rejecting) at the right of a row.
void addOkCancel(QDialog &dialog, QGridLayout *grid, int row, int span, const char *okCaption, QPushButton *&ok,
                 QPushButton *&cancel);

} // namespace masterdata::internal
