#pragma once
// "Trend": the live trend's plot, a child window of the main frame. One line per
// chosen value with its menu number, text and unit in the legend; a time axis that
// follows the newest samples until the view is held ("Szünet", a zoom or a pan:
// recording goes on meanwhile) and follows again on "Folytatás"; a cursor that
// reads every value at a time; the record saved as a semicolon-separated file or
// the plot as a picture. The plot is redrawn a few times a second from the
// record's visible rows, about one smallest and largest value per pixel column.
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "trend/TrendRecord.h"
#include "trend/TrendSeries.h"

#include <QMdiSubWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMdiArea;
class QPushButton;
class QTimer;
class QTreeWidget;
class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;
class QValueAxis;

namespace tvx {

class TTrendChartView;

// What the window draws and changes: the desktop program's live trend, or a
// record a test fills by hand.
class ITrendControl {
public:
    virtual ~ITrendControl() = default;
    // Null while there is no record to draw.
    virtual const TTrendRecord* Record() const = 0;
    // Counts the record's changes.
    virtual std::uint64_t Revision() const = 0;
    // Another job holds the line: the trend waits.
    virtual bool LinePaused() const = 0;
    // Why the trend stands or what changed; empty while all is well.
    virtual std::string Notice() const = 0;
    // The converter's model the values are chosen from.
    virtual const TFrequencyConverter& Model() const = 0;
    // Its tables are in: values may be chosen from it.
    virtual bool TablesIn() const = 0;
    virtual TSeriesRefusal AddSeries(std::size_t menuIndex) = 0;
    virtual void RemoveSeries(std::size_t series) = 0;
};

namespace trendui {
inline constexpr const char* Title = "Trend";
inline constexpr const char* Pause = "Szünet";
inline constexpr const char* Continue = "Folytatás";
inline constexpr const char* Normalised = "Normált";
inline constexpr const char* Save = "Mentés";
inline constexpr const char* SaveImage = "Kép mentése";
inline constexpr const char* Add = "Hozzáadás";
inline constexpr const char* Remove = "Eltávolítás";
inline constexpr const char* LineBusy = "Más feladat használja a vonalat: a trend vár.";
inline constexpr const char* Held = "A nézet áll, a felvétel folytatódik.";
inline constexpr const char* ImageFailed = "A kép mentése nem sikerült.";
inline constexpr const char* ErrorCaption = "Hiba!";
inline constexpr const char* WarningCaption = "Figyelem!";
inline constexpr const char* ClockAxis = "Idő";
} // namespace trendui

class TForm_Trend : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;
    static constexpr std::int64_t kLiveSpanMs = 60000;
    // The plot's columns, each drawn as its smallest and largest value.
    static constexpr int kPixelsPerColumn = 2;

    TForm_Trend(std::unique_ptr<ITrendControl> control, IMessageDialog& dialog, QMdiArea* area = nullptr);
    ~TForm_Trend() override;

    // The file dialogs' answers (image: the picture's), offered `proposed`; the
    // default shows the dialog.
    using TFileNameSource = std::function<std::optional<QString>(bool image, const QString& proposed)>;
    // The name a save proposes: the converter's type and serial number and the time.
    QString ProposedName(bool image) const;
    // The saved picture's title: the converter's type and serial number, and the
    // clock times the plot spans.
    QString ImageTitle() const;
    // The time axis's ticks and labels over the view's span.
    void DrawTimeTicks(const TTrendRecord* record);
    void SetFileNameSource(TFileNameSource source) { fileName_ = std::move(source); }
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }

    // Adds menu line `menuIndex` as a series; a refusal is shown. True when it is drawn.
    bool AddSeries(std::size_t menuIndex);

    // ---- for tests and the window's own controls ----
    QChart* Chart() const { return chart_; }
    QChartView* ChartView() const;
    QPushButton* Button(const char* name) const;
    QCheckBox* NormalisedBox() const { return normalised_; }
    QComboBox* ValueChoice() const { return choice_; }
    QTreeWidget* ValueList() const { return values_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* CursorLabel() const { return cursorLabel_; }
    // The time axis' range in milliseconds of the record.
    std::pair<std::int64_t, std::int64_t> TimeRange() const { return {fromMs_, toMs_}; }
    bool Following() const { return following_; }
    // The legend's texts, one per drawn series.
    std::vector<QString> LegendTexts() const;
    // Puts the cursor at `timeMs`; the value list reads every series there.
    void SetCursor(std::int64_t timeMs);
    std::optional<std::int64_t> Cursor() const { return cursorMs_; }
    // Redraws from the record now (the timer does it a few times a second).
    void Refresh();
    // The points drawn for series `series`, all its segments together.
    std::size_t DrawnPoints(std::size_t series) const;
    // The columns (kPixelsPerColumn pixels each) the last drawing took one smallest and largest value for.
    int DrawnColumns() const { return drawnWidth_; }

    void Bt_PauseClick();
    void Bt_SaveClick();
    void Bt_SaveImageClick();
    void Bt_AddClick();
    void Bt_RemoveClick();
    // Zoom of the time axis around `atMs` (factor < 1 narrows), and a pan by `byMs`.
    void ZoomTime(double factor, std::int64_t atMs);
    void PanTime(std::int64_t byMs);

signals:
    // The user closed the window: it goes, and the trend with it.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TDrawn {
        std::vector<QLineSeries*> segments; // the first carries the legend
        QValueAxis* axis = nullptr;
        bool scaled = false; // the axis holds a range of the values
    };
    void BuildSeries();
    void FillChoice();
    void UpdateValueList();
    void UpdateStatus();
    void Hold();
    std::optional<QString> AskFileName(bool image);
    void ShowError(const std::string& title, const std::string& line);
    std::int64_t LastTimeMs() const;

    std::unique_ptr<ITrendControl> control_;
    IMessageDialog& dialog_;
    TFileNameSource fileName_;
    TFolderSettings* folders_ = nullptr;

    QChart* chart_ = nullptr;
    TTrendChartView* view_ = nullptr;
    QCategoryAxis* timeAxis_ = nullptr;
    std::vector<TTimeTick> drawnTicks_; // what the time axis shows now
    QValueAxis* unitAxis_ = nullptr; // 0..1: the normalised values and the cursor line
    QLineSeries* cursorLine_ = nullptr;
    std::vector<TDrawn> drawn_;
    std::vector<TTrendSeries> drawnSeries_;
    QPushButton* pause_ = nullptr;
    QCheckBox* normalised_ = nullptr;
    QComboBox* choice_ = nullptr;
    QTreeWidget* values_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    QTimer* timer_ = nullptr;

    bool following_ = true;
    std::int64_t fromMs_ = 0;
    std::int64_t toMs_ = kLiveSpanMs;
    std::optional<std::int64_t> cursorMs_;
    std::uint64_t drawnRevision_ = UINT64_MAX;
    std::pair<std::int64_t, std::int64_t> drawnRange_{-1, -1};
    bool drawnNormalised_ = false;
    int drawnWidth_ = 0;
    const TTrendRecord* drawnRecord_ = nullptr;
    std::vector<QPointF> points_; // reused
};

} // namespace tvx
