@echo off
REM A batch file carrying Vek code that hands environment changes back.
REM The shell runs the lines up to GOTO TAVRO_EXIT: they start TavroW32 on
REM this very file, whose code lies between that line and :TAVRO_EXIT.
REM With TAVRO_ESET naming a file, the program writes SET lines for the
REM environment variables the script used, and CALLing that file gives
REM them to this shell. start /wait makes the shell wait for the program.
REM Target: win32
REM Args: release
REM Output:
REM | setting up a release build
REM | BUILD_KIND=release BUILD_DIR=out\release BUILD_NUMBER=17
set TAVRO_ESET=%TEMP%\tavro_set.bat
start /wait "" TavroW32 %0 %1
set TAVRO_ESET=
call "%TEMP%\tavro_set.bat"
del "%TEMP%\tavro_set.bat"
echo BUILD_KIND=%BUILD_KIND% BUILD_DIR=%BUILD_DIR% BUILD_NUMBER=%BUILD_NUMBER%
GOTO TAVRO_EXIT
main(argc, argv)
{
   kind = argc > 1 ? argv[1] : "debug";
   printf("setting up a %s build\n", kind);
   BUILD_KIND = kind;
   sprintf(BUILD_DIR, "out\\%s", kind);
   BUILD_NUMBER = 17;
}
:TAVRO_EXIT
