"""python3 -m korva --version: the version of the program the module was built from."""
import argparse

from . import __version__


def main():
    """Answers --version; the module has no other command."""
    parser = argparse.ArgumentParser(prog="python3 -m korva",
                                     description="KORVA's spectrum readers and classification "
                                                 "for Python: import korva.")
    parser.add_argument("--version", action="version", version="korva " + __version__)
    parser.parse_args()
    parser.print_help()


if __name__ == "__main__":
    main()
