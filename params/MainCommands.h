#pragma once
// The main window's commands that the parameter windows start, and the send
// holdoff they set before a modal dialog. The main window implements it.
namespace tvx {

enum class TMainCommand { OpenParamFile, SaveParamFile, ShowEventLog, ShowErrorLog };

class IMainCommands {
public:
    virtual ~IMainCommands() = default;
    virtual bool CommandEnabled(TMainCommand command) const = 0;
    virtual void RunCommand(TMainCommand command) = 0;
    // Keeps the PC quiet on the line for this many display frames.
    virtual void SetSendHoldoff(int frames) = 0;
};

} // namespace tvx
