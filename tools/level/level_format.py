"""How the level generator writes its files: data a designer can read and diff.

Scenes and templates are written one object per line (an object's children follow it, one per
line, one step further in), with what the loader would fill in anyway left out: a field equal to
its component's declared default, a template instance's field or placement equal to the
template's own, `"active": true`, `"enabled": true`, an identity placement, empty lists and
objects of overrides. Members come in a fixed order (entry members as below, fields in their
declaration order), so a changed value is a one-line diff.

The declared defaults live in defaults.json beside this file, in the scene file format, so the
game's own loader can check them against the code (tests/game/e2e/LevelGeneratorDefaultsTest.cpp).
A field the generator writes for a class that file does not list is an error here, never a guess.
Other files (controllers, materials) are written compactly: a record (an object with no list of
objects inside it: a curve, a state) stays on one line, and so does anything that fits in WIDTH
columns.
"""

import json
from pathlib import Path

DEFAULTS_FILE = Path(__file__).resolve().parent / "defaults.json"
WIDTH = 100

ENTRY_ORDER = ["template", "id", "name", "active", "layer", "static", "transform", "fields", "overrides",
               "components", "children"]
COMPONENT_ORDER = ["type", "id", "enabled", "fields"]
OVERRIDE_ORDER = ["target", "name", "active", "layer", "static", "enabled", "transform", "fields"]
TRANSFORM_ORDER = ["type", "position", "rotation", "scale", "fields"]
CALL_ORDER = ["target", "method", "argument"]
IDENTITY = {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]}


class FormatError(Exception):
    pass


def load_defaults(path=DEFAULTS_FILE):
    """{class: {field: default}} in declaration order, from the defaults file."""
    data = json.loads(path.read_text())
    table = {}
    for holder in data["objects"]:
        for entry in holder.get("children", []):
            for c in entry.get("components", []):
                table[c["type"]] = c.get("fields", {})
    return table


def same(a, b):
    """JSON equality that keeps true apart from 1 (Python's == does not)."""
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return float(a) == float(b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return type(a) is type(b) and a == b


def ordered(d, order, where):
    unknown = [k for k in d if k not in order]
    if unknown:
        raise FormatError("%s: unexpected member %s" % (where, ", ".join(unknown)))
    return {k: d[k] for k in order if k in d}


class Tidier:
    """Leaves out what the loader fills in. `templates` maps the resource paths of the templates
    the generator makes ("Templates/Track/Bonus") to their files' data: an instance of one of them
    only keeps what differs from the template. Instances of other templates keep what they set."""

    def __init__(self, defaults, templates):
        self.defaults = defaults
        self.templates = templates

    def declared(self, type_, where):
        if type_ not in self.defaults:
            raise FormatError("%s: the class %s is not in %s; add its declared defaults there"
                              % (where, type_, DEFAULTS_FILE.name))
        return self.defaults[type_]

    def fields(self, type_, fields, base, where):
        """The fields that differ from `base` (the class's defaults, or a template's values),
        in declaration order."""
        declared = self.declared(type_, where)
        unknown = [f for f in fields if f not in declared]
        if unknown:
            raise FormatError("%s: %s has no declared field %s in %s"
                              % (where, type_, ", ".join(unknown), DEFAULTS_FILE.name))
        out = {}
        for name in declared:
            if name in fields and not same(fields[name], base.get(name, declared[name])):
                out[name] = self.calls(fields[name])
        return out

    @staticmethod
    def calls(value):
        # Scene event calls read target, method, argument.
        if isinstance(value, list) and value and all(isinstance(v, dict) and "method" in v for v in value):
            return [ordered(v, CALL_ORDER, "a scene event call") for v in value]
        return value

    def component(self, c, where):
        c = ordered(c, COMPONENT_ORDER, where)
        if c.get("enabled") is True:
            del c["enabled"]
        if "fields" in c:
            c["fields"] = self.fields(c["type"], c["fields"], {}, where)
            if not c["fields"]:
                del c["fields"]
        return c

    @staticmethod
    def placement(transform, base, where):
        t = ordered(transform, TRANSFORM_ORDER, where)
        for key in ("position", "rotation", "scale"):
            if key in t and same(t[key], base.get(key, IDENTITY[key])):
                del t[key]
        return t

    def entry(self, o, where, parent_static=False):
        o = ordered(o, ENTRY_ORDER, where)
        where = "%s '%s'" % (where, o.get("id") or o.get("name") or o.get("template"))
        template = self.templates.get(o["template"])["root"] if "template" in o and o["template"] in self.templates else None
        if "template" not in o:
            if o.get("active") is True:
                del o["active"]
            if o.get("name") == "Object":
                del o["name"]
            if o.get("layer") in (0, "Default"):
                del o["layer"]
            if "static" in o and o["static"] == parent_static:
                del o["static"]
        static = o.get("static", parent_static)
        if "transform" in o:
            base = template.get("transform", {}) if template is not None else ({} if "template" not in o else None)
            if base is not None:
                o["transform"] = self.placement(o["transform"], base, where)
            if not o["transform"]:
                del o["transform"]
        if "fields" in o:
            by_class = {}
            for type_, values in o["fields"].items():
                base = {}
                if template is not None:
                    own = [c for c in template.get("components", []) if c["type"] == type_]
                    base = own[0].get("fields", {}) if own else {}
                    kept = self.fields(type_, values, base, where)
                else:
                    # Another template's values are not known here: keep all, in order.
                    declared = self.declared(type_, where)
                    kept = {k: self.calls(values[k]) for k in declared if k in values}
                    if len(kept) != len(values):
                        raise FormatError("%s: %s has no declared field %s"
                                          % (where, type_, ", ".join(k for k in values if k not in declared)))
                if kept:
                    by_class[type_] = kept
            o["fields"] = by_class
        if "components" in o:
            o["components"] = [self.component(c, "%s component %d" % (where, i)) for i, c in enumerate(o["components"])]
        if "children" in o:
            o["children"] = [self.entry(ch, where + " child %d" % i, static) for i, ch in enumerate(o["children"])]
        for key in ("fields", "overrides", "components", "children"):
            if key in o and not o[key]:
                del o[key]
        return o


def value(v):
    """One value on one line."""
    return json.dumps(v, ensure_ascii=False)


def entry_lines(o, indent):
    """An object entry on one line; its children on lines of their own below it."""
    pad = " " * indent
    head = {k: v for k, v in o.items() if k != "children"}
    text = value(head)
    if "children" not in o:
        return [pad + text]
    lines = [pad + (text[:-1] + ", " if head else "{") + '"children": [']
    kids = o["children"]
    for i, child in enumerate(kids):
        child_lines = entry_lines(child, indent + 2)
        if i + 1 < len(kids):
            child_lines[-1] += ","
        lines += child_lines
    lines.append(pad + "]}")
    return lines


def scene_text(scene):
    lines = ['{"version": %d, "objects": [' % scene["version"]]
    for i, o in enumerate(scene["objects"]):
        ol = entry_lines(o, 2)
        if i + 1 < len(scene["objects"]):
            ol[-1] += ","
        lines += ol
    lines.append("]}")
    return "\n".join(lines) + "\n"


def template_text(template):
    lines = ['{"version": %d, "root":' % template["version"]]
    lines += entry_lines(template["root"], 2)
    lines.append("}")
    return "\n".join(lines) + "\n"


def holds_records(v):
    """Whether v holds a list of objects anywhere inside."""
    if isinstance(v, list):
        return any(isinstance(x, dict) or holds_records(x) for x in v)
    if isinstance(v, dict):
        return any(holds_records(x) for x in v.values())
    return False


def compact_lines(v, indent, prefix=""):
    """`prefix` + v on one line if it fits or is a record (an object with no list of objects
    inside: one curve, one state), else one member or element per line."""
    pad = " " * indent
    one = pad + prefix + value(v)
    if len(one) <= WIDTH or not isinstance(v, (list, dict)) or not v or (isinstance(v, dict) and not holds_records(v)):
        return [one]
    if isinstance(v, dict):
        items = [compact_lines(x, indent + 2, value(k) + ": ") for k, x in v.items()]
        open_, close = "{", "}"
    else:
        items = [compact_lines(x, indent + 2) for x in v]
        open_, close = "[", "]"
    lines = [pad + prefix + open_]
    for i, item in enumerate(items):
        if i + 1 < len(items):
            item[-1] += ","
        lines += item
    lines.append(pad + close)
    return lines


def compact_text(data):
    return "\n".join(compact_lines(data, 0)) + "\n"
