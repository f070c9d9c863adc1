// The host's commands. Each takes the arguments after its name, prints its
// report on standard output, and throws Failure on an error.
#pragma once

int runInfo(int argc, char** argv);
int runRender(int argc, char** argv);
int runSavePreset(int argc, char** argv);
int runShowPreset(int argc, char** argv);
int runResponse(int argc, char** argv);
int runGenerate(int argc, char** argv);
