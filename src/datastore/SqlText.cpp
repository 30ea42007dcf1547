/*
 * Rewrites SQL written for SQLite into text PostgreSQL accepts while keeping its layout. tokenize
 * cuts the text into tokens that hold their exact text, and translate splits the list into
 * statements at each semicolon. For each range, Statement edits the tokens in place: it drops
 * SQLite-only clauses and gathers AS aliases. It then quotes schema names and aliases in one
 * spelling, turns LIKE and IFNULL into ILIKE and COALESCE, and adds NULLS FIRST or NULLS LAST to
 * ORDER BY terms. Joining every token's text back in order gives the result, and toPostgres keeps
 * earlier results in a cache shared by all threads.
 */
#include "SqlText.h"

#include "schema/Schema.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace SqlText {

namespace {

// Dropped marks a token a pass removed. It keeps its place in the list but writes nothing, and
// later passes skip it as they skip spaces and comments.
enum class Kind { Space, Comment, String, Quoted, Param, Number, Word, Punct, Dropped };

// lower is filled only for Word tokens and for closed Quoted names. All name lookups compare it,
// so Total, TOTAL and "total" match one another.
struct Token {
    Kind kind;
    QString text; // what is written out
    QString lower; // of the word, or of the quoted name without its quotes
};

// Any character above ASCII counts as a word letter. $ and digits may appear inside a word but
// cannot start one.
bool wordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127; }
bool wordPart(QChar c) { return wordStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// Length of a $tag$ opening a dollar-quoted string at i, else 0.
int dollarTag(const QString &sql, int i)
{
    // Examples: $$ gives 2 and $tag$ gives 5. $1, and a $name with no closing $, give 0 and are
    // read another way, with the $ becoming a punctuation token.
    int k = i + 1;
    if (k < sql.size() && sql.at(k).isDigit())
        return 0; // $1 is a parameter
    while (k < sql.size() && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_')))
        ++k;
    return k < sql.size() && sql.at(k) == QLatin1Char('$') ? k - i + 1 : 0;
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    const int n = int(sql.size());
    int i = 0;
    // at() returns a null QChar past the end, so lookaheads need no bounds checks.
    auto at = [&](int k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const int start = i;
        const QChar c = sql.at(i);
        Kind kind;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            kind = Kind::Space;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // A line comment runs up to the newline, which is left to the following space token.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            kind = Kind::Comment;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment, string or dollar-quoted string runs to the end of the
            // text.
            i = end < 0 ? n : end + 2;
            kind = Kind::Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // '' inside a literal and "" inside a name are the quote itself
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == QLatin1Char('\'') ? Kind::String : Kind::Quoted;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && at(i + 1) == QLatin1Char('\'')) {
            // E'..' reads backslash escapes
            i += 2;
            // A backslash skips the character after it, so \' does not end the literal. A
            // backslash as the last character can push i past n, and the qMin below pulls it back.
            while (i < n) {
                const QChar d = sql.at(i++);
                if (d == QLatin1Char('\\'))
                    ++i;
                else if (d == QLatin1Char('\'')) {
                    if (at(i) != QLatin1Char('\''))
                        break;
                    ++i;
                }
            }
            i = qMin(i, n);
            kind = Kind::String;
        } else if (c == QLatin1Char('$') && dollarTag(sql, i) > 0) {
            const int tag = dollarTag(sql, i);
            // The closing delimiter must repeat the same tag, so $a$ x $b$ y $a$ is one string.
            const int end = int(sql.indexOf(sql.mid(i, tag), i + tag));
            i = end < 0 ? n : end + tag;
            kind = Kind::String;
        } else if (c == QLatin1Char('?')) {
            ++i;
            kind = Kind::Param;
        } else if (c == QLatin1Char(':') && wordStart(at(i + 1))) {
            // A colon followed by a word start, as in :id, is a named parameter. :: falls through
            // to punctuation, because a second colon is not a word start.
            i += 2;
            while (i < n && wordPart(sql.at(i)))
                ++i;
            kind = Kind::Param;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            // Digits and dots run together, so 1.2.3 is one Number. An exponent is taken only when
            // a digit follows the e or its sign, so in 2e the e becomes a separate word.
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            if ((at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))
                && (at(i + 1).isDigit() || ((at(i + 1) == QLatin1Char('+') || at(i + 1) == QLatin1Char('-')) && at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            kind = Kind::Number;
        } else if (wordStart(c)) {
            while (i < n && wordPart(sql.at(i)))
                ++i;
            kind = Kind::Word;
        } else {
            // Only these two-character operators are kept whole. Anything else is a single
            // character, so every ; is a token of its own.
            static const QStringList pairs = {QStringLiteral("::"), QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("!="), QStringLiteral("||")};
            const QString two = sql.mid(i, 2);
            i += pairs.contains(two) ? 2 : 1;
            kind = Kind::Punct;
        }
        Token t{kind, sql.mid(start, i - start), {}};
        // For a quoted name, lower drops the quotes, undoes doubled quotes and then lowers the
        // case, so "GDate" and gdate look alike to the name lookups. An unclosed quoted name keeps
        // an empty lower.
        if (kind == Kind::Word)
            t.lower = t.text.toLower();
        else if (kind == Kind::Quoted && t.text.size() >= 2 && t.text.endsWith(QLatin1Char('"')))
            t.lower = t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")).toLower();
        out << t;
    }
    return out;
}

QString quoted(const QString &name)
{
    // Example: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Lower case -> schema spelling of every table, field and index name. The four fields spelled
// differently in different tables take one spelling on the server.
struct Names {
    QHash<QString, QString> spelling;
    QSet<QString> keys; // AutoInc and primary keys of any table
};

const Names &names()
{
    // Built once on first use from Schema::tables(). The four spellings go in first, and a field
    // is added only when its lower case is new, so those four and the first table's field
    // spellings win. Table and index names always overwrite any earlier entry.
    static const Names n = [] {
        Names r;
        static const QStringList canonical = {QStringLiteral("GDate"), QStringLiteral("OutPay"), QStringLiteral("GTime"),
                                              QStringLiteral("InPay")};
        for (const QString &c : canonical)
            r.spelling.insert(c.toLower(), c);
        for (const Schema::Table &t : Schema::tables()) {
            r.spelling.insert(t.name.toLower(), t.name);
            for (const Schema::Field &f : t.fields) {
                if (!r.spelling.contains(f.name.toLower()))
                    r.spelling.insert(f.name.toLower(), f.name);
                if (f.type == Schema::FieldType::AutoInc)
                    r.keys.insert(f.name.toLower());
            }
            if (!t.primaryKey.isEmpty())
                r.keys.insert(t.primaryKey.toLower());
            for (const Schema::Index &ix : t.indexes)
                r.spelling.insert(t.sqlIndexName(ix).toLower(), t.sqlIndexName(ix));
        }
        return r;
    }();
    return n;
}

// Words that never name an alias's later use.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = [] {
        QSet<QString> s;
        for (const char *w :
             {"select", "from", "where", "and", "or", "not", "in", "is", "null", "like", "ilike", "glob", "escape", "order",
              "by", "group", "having", "asc", "desc", "nulls", "first", "last", "limit", "offset", "join", "inner", "left",
              "right", "outer", "cross", "on", "using", "as", "case", "when", "then", "else", "end", "union", "intersect",
              "except", "all", "distinct", "sum", "count", "max", "min", "avg", "coalesce", "ifnull", "length", "ltrim",
              "rtrim", "trim", "replace", "upper", "lower", "insert", "into", "values", "update", "set", "delete", "create",
              "drop", "alter", "index", "table", "between", "exists", "with", "recursive", "begin", "commit", "rollback",
              "collate", "cast", "true", "false", "default", "returning", "for", "fetch", "materialized", "lateral",
              "over", "partition", "window", "filter", "primary", "key", "references", "unique", "check", "constraint"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return k;
}

// Edits the tokens of one statement, from index from up to but not including to, in the list
// shared with translate. Only a token's text and kind change, never the number of tokens, so the
// other statements' ranges stay valid.
class Statement {
public:
    Statement(QList<Token> &all, int from, int to) : m_t(all), m_from(from), m_to(to) {}

    void translate()
    {
        const int first = next(m_from - 1);
        if (first < m_to && m_t[first].lower == QLatin1String("pragma"))
            return; // never sent to the server
        // The order matters. Dropped tokens must be out of the way before aliases are gathered,
        // every alias must be known before any word is rewritten (including uses written before
        // their AS), and NULLS goes last, onto text that is already rewritten.
        dropSqliteOnly();
        collectAliases();
        rewriteWords();
        nullOrder();
    }

private:
    QList<Token> &m_t;
    int m_from, m_to;
    QHash<QString, QString> m_alias; // lower -> first spelling
    QSet<int> m_aliasAt;             // tokens that define an alias
    QSet<int> m_typeAt;              // type names: after :: and CAST(x AS

    bool significant(int i) const
    {
        const Kind k = m_t[i].kind;
        return k != Kind::Space && k != Kind::Comment && k != Kind::Dropped;
    }
    int next(int i) const
    {
        // next and prev return m_to and m_from - 1 when nothing is left. isWord and isPunct check
        // the range, so these sentinels never match.
        for (++i; i < m_to; ++i)
            if (significant(i))
                return i;
        return m_to;
    }
    int prev(int i) const
    {
        for (--i; i >= m_from; --i)
            if (significant(i))
                return i;
        return m_from - 1;
    }
    bool isWord(int i, const char *w) const
    {
        return i >= m_from && i < m_to && m_t[i].kind == Kind::Word && m_t[i].lower == QLatin1String(w);
    }
    bool isPunct(int i, const char *p) const
    {
        return i >= m_from && i < m_to && m_t[i].kind == Kind::Punct && m_t[i].text == QLatin1String(p);
    }
    void drop(int i)
    {
        // The space before the token goes too, so x COLLATE NOCASE becomes x with no trailing
        // spaces.
        m_t[i].kind = Kind::Dropped;
        m_t[i].text.clear();
        if (i - 1 >= m_from && m_t[i - 1].kind == Kind::Space) {
            m_t[i - 1].kind = Kind::Dropped;
            m_t[i - 1].text.clear();
        }
    }

    // COLLATE NOCASE (the columns compare so already), INDEXED BY x and NOT INDEXED.
    void dropSqliteOnly()
    {
        // After a drop, next(i) passes over the Dropped tokens, so the scan resumes after the
        // removed clause. NOCASE may be written bare or quoted.
        for (int i = next(m_from - 1); i < m_to; i = next(i)) {
            const int b = next(i);
            if (isWord(i, "collate") && b < m_to
                && (m_t[b].kind == Kind::Word || m_t[b].kind == Kind::Quoted) && m_t[b].lower == QLatin1String("nocase")) {
                drop(b);
                drop(i);
            } else if (isWord(i, "indexed") && isWord(b, "by") && next(b) < m_to) {
                drop(next(b));
                drop(b);
                drop(i);
            } else if (isWord(i, "not") && isWord(b, "indexed")) {
                drop(b);
                drop(i);
            }
        }
    }

    void collectAliases()
    {
        QList<bool> castParens; // one per open parenthesis: is it CAST( ?
        // A nested parenthesis pushes its own entry and pops it at its ), so in CAST((a + b) AS
        // int) the word int is still read as a type.
        for (int i = next(m_from - 1); i < m_to; i = next(i)) {
            if (isPunct(i, "(")) {
                castParens << isWord(prev(i), "cast");
            } else if (isPunct(i, ")")) {
                if (!castParens.isEmpty())
                    castParens.removeLast();
            } else if (isPunct(i, "::")) {
                // The token after :: is a type name, which rewriteWords leaves as written.
                if (next(i) < m_to)
                    m_typeAt.insert(next(i));
            } else if (isWord(i, "as")) {
                const int a = next(i);
                if (a >= m_to)
                    continue;
                if (!castParens.isEmpty() && castParens.last()) {
                    m_typeAt.insert(a);
                    continue;
                }
                const Token &t = m_t[a];
                // Only a plain or quoted name after AS is an alias. Keywords are checked only for
                // plain words, so a quoted name is always taken.
                if (t.kind != Kind::Word && t.kind != Kind::Quoted)
                    continue;
                if (t.kind == Kind::Word && keywords().contains(t.lower))
                    continue;
                m_aliasAt.insert(a);
                // Every place that defines an alias is marked, but the spelling comes from the
                // first one: the schema spelling when the name is also a schema name, otherwise
                // the text as first written without quotes. Example: AS total then ORDER BY TOTAL
                // both come out as "total".
                if (m_alias.contains(t.lower))
                    continue;
                const auto schema = names().spelling.constFind(t.lower);
                if (schema != names().spelling.cend())
                    m_alias.insert(t.lower, *schema);
                else if (t.kind == Kind::Word)
                    m_alias.insert(t.lower, t.text);
                else
                    m_alias.insert(t.lower, t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")));
            }
        }
    }

    // A word that is a schema name but stands where PostgreSQL reads a keyword.
    bool keywordHere(int i) const
    {
        // Example: in CREATE TEMP TABLE the word temp stays a bare keyword, though elsewhere it
        // would be quoted as a name. Only these four words are checked.
        const QString &w = m_t[i].lower;
        const int p = prev(i);
        if (w == QLatin1String("temp"))
            return isWord(p, "create") || isWord(p, "local") || isWord(p, "global");
        if (w == QLatin1String("no"))
            return isWord(next(i), "action");
        if (w == QLatin1String("level"))
            return isWord(p, "isolation");
        if (w == QLatin1String("user"))
            return isWord(p, "create") || isWord(p, "alter") || isWord(p, "drop");
        return false;
    }

    void rewriteWords()
    {
        for (int i = next(m_from - 1); i < m_to; i = next(i)) {
            Token &t = m_t[i];
            if (t.kind != Kind::Word && t.kind != Kind::Quoted)
                continue;
            if (t.kind == Kind::Word) {
                // LIKE becomes ILIKE, so matching stays case-insensitive, as SQLite's LIKE is for
                // ASCII letters.
                if (t.lower == QLatin1String("like")) {
                    t.text = QStringLiteral("ILIKE");
                    continue;
                }
                // IFNULL is renamed only when it is called, so a word of that name not followed by
                // ( goes on to the name checks.
                if (t.lower == QLatin1String("ifnull") && isPunct(next(i), "(")) {
                    t.text = QStringLiteral("COALESCE");
                    continue;
                }
            }
            // Type names and keyword uses keep their text, because a type that shares a schema
            // name would otherwise be quoted.
            if (m_typeAt.contains(i) || (t.kind == Kind::Word && keywordHere(i)))
                continue;
            if (m_aliasAt.contains(i)) {
                // Alias definitions are quoted with the spelling collectAliases chose.
                t.text = quoted(m_alias.value(t.lower));
                continue;
            }
            // Any other schema name, plain or quoted, becomes its schema spelling in double
            // quotes, which keeps its case on the server. A schema name wins over an alias with
            // the same letters.
            const auto schema = names().spelling.constFind(t.lower);
            if (schema != names().spelling.cend()) {
                t.text = quoted(*schema);
                continue;
            }
            const auto alias = m_alias.constFind(t.lower);
            // Other uses of an alias are quoted unless the word is a keyword or is followed by (
            // as a function call. An unknown quoted name stays as written, and an unknown plain
            // word stays bare.
            if (alias != m_alias.cend() && !(t.kind == Kind::Word && keywords().contains(t.lower)) && !isPunct(next(i), "("))
                t.text = quoted(*alias);
        }
    }

    bool isKeyTerm(const QList<int> &term) const
    {
        // Example, with k a name in names().keys: k and t.k count as key terms, while k + 1 and
        // max(k) do not.
        const int last = term.last();
        const bool nameToken = m_t[last].kind == Kind::Word || m_t[last].kind == Kind::Quoted;
        if (!nameToken || !names().keys.contains(m_t[last].lower))
            return false;
        return term.size() == 1 || (term.size() == 3 && isPunct(term.at(1), "."));
    }

    // SQLite puts NULL first going up and last going down; PostgreSQL the other way round.
    void finishTerm(QList<int> &term)
    {
        // term holds the significant token indexes of one ORDER BY item, including its ASC or
        // DESC.
        if (term.isEmpty())
            return;
        QList<int> expr = term;
        const bool desc = isWord(expr.last(), "desc");
        if (desc || isWord(expr.last(), "asc"))
            expr.removeLast();
        bool hasNulls = false;
        for (int i : term)
            hasNulls = hasNulls || isWord(i, "nulls");
        // The clause is added to the last token's text, after ASC or DESC when present. Example:
        // ORDER BY gdate DESC ends as "GDate" DESC NULLS LAST, and ORDER BY gdate ends as "GDate"
        // NULLS FIRST. A term that already names NULLS, or that is a key, is left alone.
        if (!expr.isEmpty() && !hasNulls && !isKeyTerm(expr))
            m_t[term.last()].text += desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        term.clear();
    }

    void nullOrder()
    {
        // These words end the ORDER BY list at depth zero. So do ; and a ) with no opening
        // parenthesis inside the list, which closes an ORDER BY inside a subquery or OVER (...).
        static const QSet<QString> ends = {QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("union"),
                                           QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("fetch"),
                                           QStringLiteral("for"), QStringLiteral("window")};
        for (int i = next(m_from - 1); i < m_to; i = next(i)) {
            if (!isWord(i, "order") || !isWord(next(i), "by"))
                continue;
            // depth counts parentheses opened inside the list, so commas inside a function call
            // don't split a term. Those parentheses and their contents stay part of the term.
            // Since the outer loop visits every ORDER BY, nested ones are handled too.
            int depth = 0;
            QList<int> term;
            int j = next(next(i));
            for (; j < m_to; j = next(j)) {
                if (isPunct(j, "(")) {
                    ++depth;
                } else if (isPunct(j, ")")) {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (depth == 0) {
                    if (isPunct(j, ",")) {
                        finishTerm(term);
                        continue;
                    }
                    if (isPunct(j, ";") || (m_t[j].kind == Kind::Word && ends.contains(m_t[j].lower)))
                        break;
                }
                term << j;
            }
            finishTerm(term);
        }
    }
};

QString translate(const QString &sql)
{
    QList<Token> tokens = tokenize(sql);
    int from = 0;
    // Each ; token ends a statement. Semicolons inside strings, comments or quoted names lie
    // inside those tokens and never split. The ; tokens belong to no statement and are written out
    // unchanged, and the text after the last one is a statement too, possibly an empty one.
    for (int i = 0; i <= tokens.size(); ++i) {
        if (i == tokens.size() || (tokens[i].kind == Kind::Punct && tokens[i].text == QLatin1String(";"))) {
            Statement(tokens, from, i).translate();
            from = i + 1;
        }
    }
    QString out;
    out.reserve(sql.size() + 32);
    // Untouched tokens give back their input exactly, and Dropped ones add nothing.
    for (const Token &t : tokens)
        out += t.text;
    return out;
}

} // namespace

QString toPostgres(const QString &sql)
{
    // Every thread shares this cache, and the mutex guards only lookup and insertion.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    {
        QMutexLocker lock(&mutex);
        const auto hit = cache.constFind(sql);
        if (hit != cache.cend())
            return *hit;
    }
    // Translation runs outside the lock, so threads don't wait on one another. Two threads
    // translating the same text both insert the same result, because translate depends only on the
    // text and the fixed schema names.
    const QString pg = translate(sql);
    QMutexLocker lock(&mutex);
    // At 2048 entries the whole cache is emptied rather than one entry evicted.
    if (cache.size() >= 2048)
        cache.clear();
    cache.insert(sql, pg);
    return pg;
}

} // namespace SqlText
