"""The parts of the plug-in's code (src/, a part being a header and its
source file of one name) include one another without a circle: every part
builds only on the parts below it.

Run as a CTest case (sources.cmake), or: python3 -m unittest test_includes
"""
import os
import re
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes_of(folder):
    """Each part of `folder` and the other parts of it that it includes."""
    parts = {}
    for name in sorted(os.listdir(folder)):
        stem, extension = os.path.splitext(name)
        if extension not in (".h", ".cpp"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            included = INCLUDE.findall(file.read())
        uses = parts.setdefault(stem, set())
        for header in included:
            other = os.path.splitext(header)[0]
            if other != stem and os.path.exists(os.path.join(folder, header)):
                uses.add(other)
    return parts


def circles(parts):
    """The parts that reach themselves again, as circles: each one a sorted
    list of the parts that reach one another."""
    def reach(start):
        seen, todo = set(), [start]
        while todo:
            for other in parts.get(todo.pop(), ()):
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        return seen
    reached = {part: reach(part) for part in parts}
    found = set()
    for part in parts:
        if part in reached[part]:
            found.add(tuple(sorted(other for other in reached[part] if part in reached[other])))
    return sorted(list(circle) for circle in found)


class Includes(unittest.TestCase):
    def test_the_plugins_parts_include_one_another_without_a_circle(self):
        parts = includes_of(os.path.join(ROOT, "src"))
        self.assertIn("state", parts["plugin"])
        self.assertEqual(circles(parts), [])

    def test_a_circle_is_found(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in [("a.h", ""), ("a.cpp", '#include "a.h"\n#include "b.h"\n'),
                               ("b.h", '#include "c.h"\n'), ("b.cpp", ""),
                               ("c.cpp", '#include "a.h"\n'), ("c.h", ""),
                               ("d.cpp", '#include "a.h"\n#include <windows.h>\n#include "none.h"\n')]:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
                    file.write(text)
            parts = includes_of(folder)
            self.assertEqual(parts, {"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": {"a"}})
            self.assertEqual(circles(parts), [["a", "b", "c"]])


if __name__ == "__main__":
    unittest.main()
