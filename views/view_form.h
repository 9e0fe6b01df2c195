#pragma once

#include "views/glb_rec.h"
#include "views/view.h"

#include <QList>
#include <QMainWindow>
#include <QStyle>

#include <memory>

class QAbstractButton;
class QAction;
class QEventLoop;
class QMenu;

namespace controls {
class XmlNode;
}
namespace data {
class DataSet;
}
namespace ui {
class ViewNotifyEvent;
}

namespace views {

// What a window shows, for the receivers of the data-saved notification:
// documents fill it in.
struct TViewIdentity
{
    int ID = 0;
    int DocType = 0;
    bool IsNew = false;
};

// The notification codes of the view windows (WM_VIEWNOTIFY).
enum ViewNotifyCode : int {
    kNotifyShown = 1,
    kNotifyClosed = 2,
    kNotifyCaption = 3,
    kNotifySaved = 4,
    // A client, employee or person card saved a client (its key).
    kNotifyClientSaved = 5,
    kNotifyFocusTwin = 11,
    kNotifyMainToFront = 16,
};

// What closing does with a window: nothing (it stays), hide it, or free it.
enum class TCloseAction { None, Hide, Free };

// The window half of a view: a top-level window with the tool panel
// SpeedBtnPanel (HelpContextBtn, CloseBtn), the menu "Окно"/"Справка", a
// minimum size, the question about unsaved changes on closing, the view
// notifications, and the keys every such window shares (Esc, Enter, Up,
// Down). Descendants override the virtual operations; the view calls them
// in the order LoadSettings, SetSelectMode, Init, then shows the window.
//
// Ownership: a form made by its view belongs to the view until TView::Show
// hands the view to the form (OwnsView); from then on the form frees the
// view when it is destroyed. Closing frees a modeless window and only hides
// a modal or resident one.
class TViewForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TViewForm(QWidget *parent = nullptr);
    ~TViewForm() override;

    // The view this window belongs to; null for a form made without one.
    [[nodiscard]] TView *View() const { return m_view; }

    [[nodiscard]] int WidthMin() const { return m_widthMin; }
    [[nodiscard]] int HeightMin() const { return m_heightMin; }
    // 0 means 200 (width) and 100 (height).
    void setWidthMin(int value);
    void setHeightMin(int value);

    [[nodiscard]] bool FirstShowPending() const { return m_firstShowPending; }
    [[nodiscard]] const QString &DesignCaption() const { return m_designCaption; }
    [[nodiscard]] TViewIdentity &Identity() { return *m_identity; }
    [[nodiscard]] bool Modal() const { return m_modal; }
    [[nodiscard]] TGlbRec &GlbRec() { return *m_glbRec; }
    // Data sets the window writes on save; not owned.
    [[nodiscard]] QList<data::DataSet *> &DataSets() { return m_dataSets; }
    [[nodiscard]] bool FocusPending() const { return m_focusPending; }
    [[nodiscard]] bool Destroying() const { return m_destroying; }
    [[nodiscard]] bool SelectMode() const { return m_selectMode; }
    [[nodiscard]] bool OwnsView() const { return m_ownsView; }

    // Stores SelectMode and, when it changed, runs UpdateActions.
    void SetSelectMode(bool Value);

    // The result of a modal show: 1 OK, 2 cancel, ... Setting a non-zero
    // result while the window runs modally closes it.
    [[nodiscard]] int ModalResult() const { return m_modalResult; }
    void setModalResult(int value);

    // Virtual operations, called on the form.
    virtual void Init(bool SelectMode, bool &Cancel);
    virtual void UpdateActions();
    [[nodiscard]] virtual bool HasData();
    virtual void RefreshData();
    // RefreshData, then with Notify tells every view window (code 4).
    virtual void Refresh(bool Notify);
    [[nodiscard]] virtual bool IsModified();
    // IsModified counting only what the user changed (the question on
    // closing): see TKivQuery::UserChangesOnly.
    [[nodiscard]] bool IsModifiedByUser();
    // The new records the window's queries are inserting, as its opening
    // filled them, are no changes of the user's.
    void MarkDataUnchanged();
    // Called after MarkDataUnchanged: a window whose save command follows its
    // data shows it again.
    virtual void DataMarkedUnchanged() {}
    virtual bool Save();
    virtual bool SaveAndRefresh();
    virtual bool SaveAndNotify(bool Notify);
    // True when the window may close; asks about unsaved changes.
    [[nodiscard]] virtual bool CanClose();
    virtual void LoadSettings(const controls::XmlNode &Node);
    virtual void SaveSettings(controls::XmlNode &Node);
    // Another window saved its data. Sender is null when that window has
    // gone before the notification arrived.
    virtual void ViewChanged(TViewForm *Sender);

    // Handles codes 4 and 11; descendants that handle further codes call it
    // after their own handling.
    virtual void WMViewNotify(const ui::ViewNotifyEvent &Message);

    // Handlers of the window's own controls; descendants that replace them
    // call them.
    virtual void FormCloseQuery(bool &CanClose);
    virtual void FormClose(TCloseAction &Action);
    void CloseMIClick();
    void HelpMIClick();

    // The previewed keys: Key set to 0 stops the key; otherwise it goes on to
    // the control that has the focus.
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);

    // Shows the window modally until it is hidden; its modal result.
    int execModal();

    // Journals and lists open filling the free area below the main window's
    // panels; other windows keep their own size (see form_placement.h).
    [[nodiscard]] virtual bool FillsFreeArea() const;
    // True once LoadSettings found the user's stored size and position.
    [[nodiscard]] bool StoredLayout() const { return m_storedLayout; }
    // Places a window before its first show by the one rule of all windows,
    // and makes it the main window's: it opens above it and minimises
    // alone; a modal one stays above it. Later shows keep where the user
    // left it.
    void PlaceForShow(bool modal = false);

private:
    void DetachFromOwner();

public:
    // The tool-panel buttons of every view window are made here: the one
    // place to change their kind.
    [[nodiscard]] static QAbstractButton *makeSpeedButton(QWidget *parent, const QString &name, const QString &hint,
                                                          const QString &glyph, bool toggles = false);

    // Puts a button (or any control) on the tool panel, after those there.
    void addSpeedButton(QWidget *button);

    // Components, by the names the windows have always had. The buttons are
    // made by one factory in view_form.cpp, the place to change their kind.
    QWidget *SpeedBtnPanel = nullptr;
    QAbstractButton *HelpContextBtn = nullptr;
    QAbstractButton *CloseBtn = nullptr;
    QMenu *MainMI = nullptr;
    QAction *CloseMI = nullptr;
    QMenu *HelpMainMI = nullptr;
    QAction *HelpMI = nullptr;

    // The tool panel is part of the window, not a bar the user hides.
    QMenu *createPopupMenu() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // An Esc that no control took closes the window as its Cancel would.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TView;
    void applyMinimumSize();
    void applyWindowSettings();

    TView *m_view = nullptr;
    ViewPtr<TView> m_ownedView;
    std::unique_ptr<TViewIdentity> m_identity;
    std::unique_ptr<TGlbRec> m_glbRec;
    QList<data::DataSet *> m_dataSets;
    QString m_designCaption;
    QEventLoop *m_modalLoop = nullptr;
    int m_widthMin = 0;
    int m_heightMin = 0;
    int m_modalResult = 0;
    bool m_firstShowPending = true;
    bool m_modal = false;
    bool m_focusPending = false;
    bool m_destroying = false;
    bool m_selectMode = false;
    bool m_ownsView = false;
    bool m_closing = false;
    bool m_storedLayout = false;
};

// The firm's window frame settings ("SmallWindowHeader", "TaskBarWindowsShow"
// of "General", for the current firm as of today, default 1) applied to a
// window: every window of the program takes its frame from here.
void ApplyWindowFrameSettings(QWidget &window);

} // namespace views
