#pragma once

// Each subcommand gets its own name as argv[0] and answers an exit code.
int RunThumbnail(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunExtract(int argc, char** argv);
int RunList(int argc, char** argv);
int RunTest(int argc, char** argv);
int RunMerge(int argc, char** argv);
int RunImage(int argc, char** argv);
int RunMenu(int argc, char** argv);
int RunMail(int argc, char** argv);
int RunComponent(int argc, char** argv);
int RunRegistry(int argc, char** argv);
int RunDesktop(int argc, char** argv);
int RunPublish(int argc, char** argv);
