"""Times Python's plistlib on a binary property list: loads of the file, then dumps of what it
loaded. Prints the best of the given number of rounds as 'load <seconds>' and 'dump <seconds>'."""
import plistlib
import sys
import time


def best(rounds, action):
    times = []
    result = None
    for _ in range(rounds):
        start = time.perf_counter()
        result = action()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    path, rounds = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = f.read()
    load_seconds, value = best(rounds, lambda: plistlib.loads(data))
    dump_seconds, _ = best(rounds, lambda: plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
    print(f"load {load_seconds:.6f}")
    print(f"dump {dump_seconds:.6f}")


if __name__ == "__main__":
    main()
