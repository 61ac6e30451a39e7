#pragma once
// The run functions of the programs that carry the download tool code: each
// program's main hands its arguments to one of them and returns its exit
// code.

// What the run functions share: argument readers, output, port records and
// the progress marks.
#include "console/ConsoleArguments.h"
#include "console/ConsoleOutput.h"
#include "console/DownloadArguments.h"
#include "console/ProgressCallback.h"
#include "sorvind_port.h"

namespace vrdn::console {

// The serial image download a build of the image-flashing programs calls.
using ImageDownloadRoutine = int (*)(const char *image, ComPortRecord *record, uint32_t address,
                                     TOOL_ProgressCb progress);
// The driver download a build of the driver programs calls.
using DriverDownloadRoutine = int (*)(const char *path, ComPortRecord *record);

int RunWendra(int argc, char **argv, ImageDownloadRoutine routine);
int RunWendraSwap(int argc, char **argv, ImageDownloadRoutine routine);
// pauseMs: the pause after the download (Delvor's 250 ms, DelvorFlash's 0).
int RunDelvor(int argc, char **argv, DriverDownloadRoutine routine, uint32_t pauseMs);
int RunMorrick(int argc, char **argv);
int RunPirolt(int argc, char **argv);
int RunTrenlow(int argc, char **argv);
int RunCorvast(int argc, char **argv);
int RunBrestow(int argc, char **argv);
int RunTessiv(int argc, char **argv);
int RunImvarr(int argc, char **argv);
int RunLathwen(int argc, char **argv);

} // namespace vrdn::console
