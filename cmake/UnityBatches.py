#!/usr/bin/env python3
"""Usage: UnityBatches.py --out FOLDER --size N SOURCE... [--headers HEADER...] [--library-headers HEADER...]

Puts the sources of one library or program into batches of at most N for a unity build, writes each
batch into FOLDER as a source of its own (bN.cpp, which includes the batch's sources by paths
relative to FOLDER, so that the compiler cache finds what a checkout in another folder compiled) and
prints one line "BATCH-FILE SOURCE" for each source in a batch; a source not printed is compiled on
its own. A batch file is written only when its text changes, and batch files no longer made are
removed.

No two sources of one batch name the same thing at file scope (two helpers of one name in one
batch would clash, or a call could silently reach the other file's overload); names defined with a
class's name before them (Form::Show) are members, which never clash. A source stays alone when it
defines a macro or brings a namespace into file scope (either would reach the sources batched after
it). With --headers (a test program's own headers): no two sources that include two of them naming
one thing apart meet in a batch, and a source that names at file scope what one of them names stays
alone (the header, included by another source of its batch, would make the call ambiguous). With
--library-headers (the libraries' headers, whose names the libraries' own sources give as well): a
source that keeps to itself (anonymous namespace, static) a name one of them gives, or gives a name
of one it does not include, never meets a source that includes that header (a call there could
reach the source's own helper, or the two definitions clash). Two sources that include two headers
(of either kind) defining one name apart never meet either."""
import argparse
import os
import re
import sys
from collections import defaultdict

SKIP = re.compile(r'^(#\s*(include|pragma|if|ifdef|ifndef|else|elif|endif|undef)\b|}|//|/\*|\*|namespace\b|'
                  # A type declared without its body, which may be declared again.
                  r'(class|struct|union|enum(\s+class)?)\s+\w+\s*;|'
                  r'(TEST|TEST_F|TEST_P|TYPED_TEST\w*|INSTANTIATE_\w+|REGISTER_\w+|Q_\w+)\s*\(|extern\b|public:|private:|protected:|signals:)')
NAME_BEFORE = re.compile(r'([A-Za-z_]\w*)\s*(\(|=|\{|;|\[|:(?!:))')
MORE_DECLARED = re.compile(r',\s*([A-Za-z_]\w*)\s*(?==|;|\[|\{)')
UNSCOPED_ENUM = re.compile(r'(typedef\s+)?enum(?!\s+(class|struct)\b)\b[^;]*(\{|$)')
TYPE_NAME = re.compile(r'\b(?:struct|class|union|enum(?:\s+class)?|using)\s+([A-Za-z_]\w*)')
KEYWORDS = {'operator', 'const', 'constexpr', 'static', 'inline', 'auto', 'void', 'int', 'double', 'float', 'bool',
            'char', 'unsigned', 'long', 'return', 'if', 'for', 'while', 'switch', 'template', 'typename', 'sizeof',
            'decltype', 'noexcept', 'override', 'final', 'std', 'public', 'private', 'protected', 'enum',
            # GoogleTest's printers: one overload a type, told apart by the types, which clash on their own.
            'PrintTo', 'static_assert', 'offsetof'}


def without_comments_and_literals(text):
    def blank(m):
        return '\n' * m.group(0).count('\n') if m.group(0)[0] == '/' else '0'
    return re.sub(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', blank, text, flags=re.S)


def declares_a_function_only(text, paren):
    """Whether the parameter list opened at text[paren] ends a declaration of a function (;), not
    its definition or an object's initialiser."""
    depth = 0
    for i in range(paren, len(text)):
        depth += {'(': 1, ')': -1}.get(text[i], 0)
        if depth == 0:
            end = re.search(r'[;{=]', text[i:])
            return bool(end) and end.group(0) == ';'
    return False


def file_scope_names(path):
    """The names a source or header gives at file scope, those of them it defines (all but the
    functions it only declares), those it keeps to itself (in an anonymous namespace or static),
    and whether it must be compiled alone."""
    names, defined, own, alone = set(), set(), set(), False
    with open(path, encoding='utf-8', errors='replace') as f:
        text = without_comments_and_literals(f.read())
    lines = text.split('\n')
    depth, anonymous, enumerators, offset = 0, None, None, 0
    for line in lines:
        start, offset = offset, offset + len(line) + 1
        # The enumerators of an enum that is not a class name things in the scope around it.
        if enumerators is None and not line[:1].isspace() and UNSCOPED_ENUM.match(line):
            enumerators, enum_depth = '', depth
        if enumerators is not None:
            enumerators += line + '\n'
            if '}' in line:
                body = enumerators[enumerators.find('{') + 1:enumerators.find('}')]
                enumerated = {m.group(1) for m in re.finditer(r'(?:^|,)\s*([A-Za-z_]\w*)', body)}
                names |= enumerated
                defined |= enumerated
                if enum_depth == anonymous:
                    own |= enumerated
                enumerators = None
        before = depth
        depth += line.count('{') - line.count('}')
        if anonymous is None and re.match(r'namespace\s*\{', line):
            anonymous = before + 1
        elif anonymous is not None and depth < anonymous:
            anonymous = None
        if not line or line[0] in ' \t\r':
            continue
        if re.match(r'#\s*define\b', line) or re.match(r'using\s+namespace\b', line):
            alone = True
            continue
        if SKIP.match(line):
            continue
        found, declared_only = set(), False
        m = TYPE_NAME.search(line)
        if m:
            found.add(m.group(1))
        else:
            for m in NAME_BEFORE.finditer(line):
                if m.group(1) not in KEYWORDS:
                    if not line[:m.start()].endswith('::'):
                        found.add(m.group(1))
                        declared_only = m.group(2) == '(' and declares_a_function_only(text, start + m.start(2))
                    break
            # The further names of a declaration of several (int a = 1, b = 2;).
            found.update(MORE_DECLARED.findall(line))
        names |= found
        if not declared_only:
            defined |= found
        if before == anonymous or (before == 0 and line.startswith('static ')):
            own |= found
    return names, defined, own, alone


def batches(sources, headers, library_headers, size):
    scanned = {h: file_scope_names(h) for h in [*headers, *library_headers]}
    header_names = defaultdict(set)
    for h in headers:
        for n in scanned[h][0]:
            header_names[n].add(h)
    # Headers that define one thing apart (a function that two of them declare is one function, or
    # two overloads), each with the headers it clashes with.
    headers_of = defaultdict(set)
    for h, (_, defined, _, _) in scanned.items():
        for name in defined:
            headers_of[name].add(h)
    clashes = defaultdict(set)
    for files in headers_of.values():
        for h in files:
            clashes[h] |= files - {h}
    declared = {h: scanned[h][0] for h in library_headers}

    direct = {}
    def included(path):
        """The headers of the program and of the library a file includes, through other headers too."""
        if path not in direct:
            with open(path, encoding='utf-8', errors='replace') as f:
                names = re.findall(r'^#\s*include\s+"([^"]+)"', f.read(), re.M)
            direct[path] = {h for h in [*headers, *library_headers] for inc in names if h.endswith('/' + inc)}
        seen, todo = set(), set(direct[path])
        while todo:
            h = todo.pop()
            seen.add(h)
            if h not in direct:
                included(h)
            todo |= direct[h] - seen
        return seen

    alone, names, includes, foreign = set(), {}, {}, {}
    for s in sources:
        names[s], _, own, must_be_alone = file_scope_names(s)
        if must_be_alone or any(n in header_names for n in names[s]):
            alone.add(s)
        includes[s] = included(s)
        # The library's headers that name what the source names without being its own: one that
        # names what the source keeps to itself, or one it does not include. A source of its batch
        # that includes one would meet the source's helper (or its definition) beside the header's.
        foreign[s] = {h for h, n in declared.items() if own & n or (h not in includes[s] and names[s] & n)}

    def apart(a, b):
        return (not (names[a] & names[b]) and not any(clashes[h] & includes[b] for h in includes[a] & set(clashes))
                and not foreign[a] & includes[b] and not foreign[b] & includes[a])

    batched = [s for s in sources if s not in alone]
    conflicts = {s: sum(not apart(s, other) for other in batched if other != s) for s in batched}
    # The sources that clash with the most others take their places first, each in the smallest
    # batch it may join, so that few end up alone; a new batch only when none takes it.
    result = [[] for _ in range(-(-len(batched) // size))]
    for s in sorted(batched, key=lambda s: (-conflicts[s], batched.index(s))):
        open_batches = [b for b in result if len(b) < size and all(apart(s, other) for other in b)]
        if open_batches:
            min(open_batches, key=len).append(s)
        else:
            result.append([s])
    # In a batch the sources keep the program's order; a batch of one source is that source alone.
    return [sorted(batch, key=batched.index) for batch in result if len(batch) > 1]


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(args):
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--size', type=int, required=True)
    parser.add_argument('sources', nargs='*')
    parser.add_argument('--headers', nargs='*', default=[])
    parser.add_argument('--library-headers', nargs='*', default=[])
    options = parser.parse_args(args)
    out = options.out
    os.makedirs(out, exist_ok=True)
    written = set()
    for number, batch in enumerate(batches(options.sources, options.headers, options.library_headers, options.size)):
        path = os.path.join(out, f'b{number}.cpp')
        write_if_changed(path, '/* A batch of sources compiled as one (made by UnityBatches.py). */\n' +
                         ''.join(f'#include "{os.path.relpath(s, out)}"\n' for s in batch))
        written.add(path)
        for s in batch:
            print(f'{path} {s}')
    for name in os.listdir(out):
        if re.fullmatch(r'b\d+\.cpp', name) and os.path.join(out, name) not in written:
            os.remove(os.path.join(out, name))


if __name__ == '__main__':
    main(sys.argv[1:])
