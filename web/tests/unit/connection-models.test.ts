import { describe, expect, it } from 'vitest';
import { getModelColor, MODEL_PICTURES, modelPicture, modelPictureName } from '../../src/modelPictures';

describe('model picture lookup', () => {
  it.each([
    // exact, ignoring case, "+" written as "plus"
    ['DS920+', 'DS920plus'],
    ['ds918+', 'DS918plus'],
    ['DS 920+', 'DS920plus'],
    ['  DVA1622 ', 'DVA1622'],
    ['DS3617xs', 'DS3617xs'],
    ['DS3617XSII', 'DS3617xsII'],
    // the plain sibling of a "+" model
    ['DS1517+', 'DS1517'],
    // a base name inside the model
    ['DS218j', 'DS218'],
    ['Synology DS920+ (rev 2)', 'DS920plus'],
    // the family: first base name with the same four characters
    ['DS1621xs+', 'DS1618plus'],
    ['DS224+', 'DS220j'],
    ['ds16', 'DS1618plus'],
    // nothing fits
    ['RS1221+', null],
    ['DVA3221', null],
    ['DS2', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%s → %s', (model, expected) => {
    expect(modelPictureName(model)).toBe(expected);
  });

  it('answers the bundled picture of the name it found', () => {
    expect(modelPicture('DS920+')).toBe(MODEL_PICTURES.DS920plus);
    expect(modelPicture('RS1221+')).toBeNull();
  });

  it('takes the first match in table order', () => {
    // "DS3617xsII" contains both names; only the exact step tells them apart.
    expect(modelPictureName('DS3617xsII', ['DS3617xs', 'DS3617xsII'])).toBe('DS3617xsII');
    expect(modelPictureName('xDS3617xsIIx', ['DS3617xs', 'DS3617xsII'])).toBe('DS3617xs');
  });
});

describe('getModelColor', () => {
  it.each([
    ['DS3622xs+', '#E3B23C'],
    ['DS2419+', '#E3B23C'],
    ['ds1817', '#E3B23C'],
    ['DS1522+', '#4ADE80'],
    ['DS1621+', '#4ADE80'],
    ['DS920+', '#60A5FA'],
    ['DS723+', '#60A5FA'],
    ['DS420j', '#60A5FA'],
    ['DS218+', '#A78BFA'],
    ['DS118', '#A78BFA'],
    ['DS223', '#A78BFA'],
    ['DS 920+', '#A78BFA'],
    ['', 'var(--color-accent)'],
    [null, 'var(--color-accent)'],
  ])('%s → %s', (model, expected) => {
    expect(getModelColor(model)).toBe(expected);
  });
});
