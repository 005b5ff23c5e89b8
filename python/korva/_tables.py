"""Results as astropy tables: one row per spectrum, numbers as floats (NaN for unknown), each
column with its unit where it has one. astropy is imported only when a table is asked for."""
from typing import Any, Dict, Iterable, List

_UNIT_BY_PREFIX = (("teff", "K"), ("logg", "dex"), ("feh", "dex"))
_UNIT_BY_SUFFIX = (("_kms", "km / s"), ("_A", "Angstrom"))


def column_unit(name: str):
    """The astropy unit of a result column by its name (teff in K, logg and feh in dex, *_kms
    in km/s, *_A in angstrom); None for a column without one."""
    from astropy import units as u

    for prefix, unit in _UNIT_BY_PREFIX:
        if name.startswith(prefix):
            return u.Unit(unit)
    for suffix, unit in _UNIT_BY_SUFFIX:
        if name.endswith(suffix):
            return u.Unit(unit)
    return None


def rows_table(rows: Iterable[Dict[str, Any]], names: List[str]):
    """An astropy Table of `rows` (dicts of the same keys, in the order of `names`), each column
    with the unit its name calls for."""
    from astropy.table import Table

    rows = list(rows)
    table = Table(rows=[[row[name] for name in names] for row in rows] if rows else None,
                  names=names, dtype=None if rows else ["O"] * len(names))
    for name in names:
        table[name].unit = column_unit(name)
    return table


def to_table(results: Iterable[Any]):
    """One astropy Table of many results of one kind (TypeResult, Classification or
    SummaryRow), a row each, in the order given. TypeError for a mixture of kinds."""
    results = list(results)
    kinds = {type(result) for result in results}
    if len(kinds) > 1:
        raise TypeError("results: one kind of result at a time, not %s"
                        % ", ".join(sorted(kind.__name__ for kind in kinds)))
    if not results:
        raise ValueError("results: no results to make a table of")
    return rows_table((result.table_row() for result in results), results[0].table_names())
