#pragma once
// The instrument picker: a list of identified meters in which the user marks the
// one to connect. The host fills it (ListClear, IDN per meter), restores an
// earlier choice through mark_Address and selmark, and reads mark_Address back.
// It never talks to an instrument itself.
#include "meterlist/PickerIcons.h"
#include "meterlist/PickerList.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace meterlist {

// Dispatch identifiers the host's forms use for the members (Invoke).
inline constexpr int kDispidMarkAddress = 0x40030002;
inline constexpr int kDispidLvwNow = 0x40030003;
inline constexpr int kDispidIdn = 0x60030004;
inline constexpr int kDispidSelmark = 0x60030005;
inline constexpr int kDispidListClear = 0x60030006;

class DmmPickCtl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString mark_Address READ markAddress WRITE setMarkAddress)
    Q_PROPERTY(short lvw_now READ lvwNow WRITE setLvwNow)

public:
    explicit DmmPickCtl(QWidget* parent = nullptr);

    QString markAddress() const;
    void setMarkAddress(const QString& address);
    short lvwNow() const;
    void setLvwNow(short row);

    // Host members; IDN throws PickerError when the reply has no model field.
    Q_INVOKABLE void IDN(const QString& sBuffer, const QString& Addr);
    Q_INVOKABLE short selmark();
    Q_INVOKABLE void ListClear();

    // Selects a row (1-based) as the user's click on it does, so that Connect
    // acts on it; a row that does not exist changes nothing.
    void selectRow(int row);

    // At least the drawn size; wider when the rows need it, so that every
    // column shows its longest text. The list and buttons follow the size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const PickerList& state() const { return list_; }
    // The list view's small icons (1 connected, 2 idle) and the second
    // image list the control carries, which no routine uses.
    const ImageList& smallIcons() const { return ImageList2; }
    const ImageList& spareImages() const { return ImageList1; }

    // The members called late-bound, by published name (any case) or
    // dispatch identifier, with the server's value type and errors; `put`
    // assigns a property. IDN's failure arrives as an AutomationError
    // carrying the runtime's number.
    automation::Variant Invoke(const std::string& name, const std::vector<automation::Variant>& arguments = {},
                               bool put = false);
    automation::Variant Invoke(int dispid, const std::vector<automation::Variant>& arguments = {}, bool put = false);
    static int DispatchId(const std::string& name);  // -1 when unknown

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onRowClicked();
    void onConnect();
    void onDisconnect();
    void showState();
    void fitColumns();

    PickerList list_;
    QGroupBox* Frame1 = nullptr;
    QTreeWidget* lvwDmm = nullptr;
    // Each listed row's full identification (its serial number tells two
    // meters of one model apart), shown as the row's tool tip.
    QStringList identities_;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    ImageList ImageList1;
    ImageList ImageList2 = SmallRowIcons();
    bool showing_ = false;
    int neededWidth_ = 0;  // of the whole control, for the widest texts
};

} // namespace meterlist
