// QEL Viewer: shows a settings file as an outline.
#include "command_line.h"
#include "framework/application.h"
#include "main.h"
#include "os/file_names.h"
#include "os/program_output.h"

int main(int argc, char* argv[]) {
    const qel::os::ProgramArguments arguments(argc, argv);
    const qel::viewer::CommandLine command =
        qel::viewer::ParseCommandLine(arguments.Count(), arguments.Values());
    switch (command.action) {
    case qel::viewer::CommandLine::Action::Help:
    case qel::viewer::CommandLine::Action::Version:
        qel::os::ShowProgramOutput(command.output, qel::os::OutputStream::Out);
        return 0;
    case qel::viewer::CommandLine::Action::Misuse:
        qel::os::ShowProgramOutput(command.output, qel::os::OutputStream::Error);
        return qel::viewer::kMisuseStatus;
    case qel::viewer::CommandLine::Action::Run:
        break;
    }

    qel::framework::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(FrmMain);
    // Once the window shows, the file named on the command line opens as one chosen in File, Open;
    // two are compared.
    if (command.file && command.newFile)
        QMetaObject::invokeMethod(
            FrmMain,
            [&command] { FrmMain->CompareFilesFromCommandLine(*command.file, *command.newFile); },
            Qt::QueuedConnection);
    else if (command.file)
        QMetaObject::invokeMethod(
            FrmMain, [&command] { FrmMain->OpenFileFromCommandLine(*command.file); },
            Qt::QueuedConnection);
    return application.Run();
}
