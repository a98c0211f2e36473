/*
 * Adapts the session's live trend to the trend window's ITrendControl. The constructor opens the
 * trend and the destructor closes it, so it stays open exactly as long as this object lives. Each
 * query fetches session_.Trend() anew. When it is null, the queries answer with a null record,
 * revision 0, not paused, an empty notice or NoLine, and RemoveSeries does nothing.
 */
#include "app/ui/SessionTrendControl.h"

#include "session/Session.h"

namespace tvx {

namespace {

// The session's live trend, opened while the window lives.
class TSessionTrendControl final : public ITrendControl {
public:
    explicit TSessionTrendControl(TSession& session) : session_(session) { session_.OpenTrend(); }
    ~TSessionTrendControl() override { session_.CloseTrend(); }
    const TTrendRecord* Record() const override { return Trend() ? &Trend()->Record() : nullptr; }
    std::uint64_t Revision() const override { return Trend() ? Trend()->Recorder().Revision() : 0; }
    bool LinePaused() const override { return Trend() && Trend()->Paused(); }
    std::string Notice() const override { return Trend() ? Trend()->Notice() : std::string(); }
    // The model and the tables flag come from the session itself and need no trend.
    const TFrequencyConverter& Model() const override { return session_.Converter(); }
    bool TablesIn() const override { return session_.TablesIn(); }
    TSeriesRefusal AddSeries(std::size_t menuIndex) override {
        return Trend() ? Trend()->AddSeries(menuIndex) : TSeriesRefusal::NoLine;
    }
    void RemoveSeries(std::size_t series) override {
        if (Trend()) Trend()->RemoveSeries(series);
    }

private:
    // Fetched on every call rather than cached, so each answer follows whatever trend the session
    // holds at that moment.
    TLiveTrend* Trend() const { return session_.Trend(); }
    TSession& session_;
};

} // namespace

std::unique_ptr<ITrendControl> MakeSessionTrendControl(TSession& session) {
    return std::make_unique<TSessionTrendControl>(session);
}

} // namespace tvx
