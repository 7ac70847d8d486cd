"""A script file named in quotes, as file associations, drag and drop onto
the program and launchers pass it: the file runs as if it had come
unquoted, while quotes around anything else still make it code."""
import os
import tempfile

from win32_testing import EXE, equal, ran, windows_path

JOB = ('main(argc, argv)\n'
       '{\n'
       '   printf("job %d [%s]", argc, argv[0]);\n'
       '   for (i = 1; i < argc; i++) printf(" [%s]", argv[i]);\n'
       '   printf("\\n");\n'
       '   return 7;\n'
       '}\n')
BATCH = ('@echo off\n'
         'GOTO TAVRO_EXIT\n'
         'printf("batch\\n");\n'
         ':TAVRO_EXIT\n')


def test_quoted_script_paths_run_the_file(session):
    folder = os.path.join(tempfile.mkdtemp(dir=session.tmp), "my scripts")
    os.makedirs(folder)
    with open(os.path.join(folder, "job.vek"), "w") as f:
        f.write(JOB)
    with open(os.path.join(folder, "job.bat"), "w") as f:
        f.write(BATCH)
    here = windows_path(folder)
    job = here + "\\job.vek"
    cases = [
        # (command line, current directory, transcript, exit code)
        ('"%s"' % job, None, "job 1 [%s]\n" % job, 7),
        ('"%s\\job"' % here, None, "job 1 [%s]\n" % job, 7),
        ("'%s'" % job, None, "job 1 [%s]\n" % job, 7),
        ("`%s`" % job, None, "job 1 [%s]\n" % job, 7),
        ('"%s" "two words" x' % job, None, "job 3 [%s] [two words] [x]\n" % job, 7),
        ('"job.vek"', folder, "job 1 [%s]\n" % job, 7),
        ('"job"', folder, "job 1 [%s]\n" % job, 7),
        ('"%s\\job.bat"' % here, None, "batch\n", 0),
        # No script of that name: still code.
        ('"printf("code\\n")"', folder, "code\n", 0),
    ]
    for command_line, cwd, transcript, code in cases:
        result = session.run(EXE, command_line, cwd=cwd, timeout=30)
        ran(result, command_line)
        equal(result.transcript, transcript, "transcript of %s" % command_line)
        equal(result.exit_code, code, "exit code of %s" % command_line)
