"""The build's compile commands, for tests that compile a source again as the build does."""

import shlex


def flags_without_output(command, source):
    """The words of a compile command without the source, the output and the dependency files."""
    kept, skip = [], False
    for word in shlex.split(command):
        if skip:
            skip = False
        elif word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in (str(source), "-MD", "-MMD"):
            kept.append(word)
    return kept
