import { describe, expect, it } from 'vitest';
import { artistFolder, cleanMediaName, episodeOf, getMediaCategory, parseTrackName, videoTitle } from '../../src/views/Media/mediaNames';

describe('cleanMediaName', () => {
  it.each([
    ['The.Matrix.1999.1080p.BluRay.x264.mkv', 'The Matrix', '1999'],
    ['Breaking.Bad.S01E05.720p.WEB-DL.mkv', 'Breaking Bad', undefined],
    ['Movie Name (2010) [1080p].mp4', 'Movie Name', '2010'],
    ['1917.2019.1080p.mkv', '1917', '2019'],
    ['home_video-2.mov', 'home video 2', undefined],
    // no separator after the year: no year, the digits stay
    ['Dune Part Two 2024.mkv', 'Dune Part Two 2024', undefined],
    ['Show Name Season 2 Episode 3.mkv', 'Show Name', undefined],
    // the season and episode patterns allow only white space before the number
    ['Show.Name.Season.2.Episode.3.mkv', 'Show Name Season 2 Episode 3', undefined],
    // runs of spaces collapse before the brackets go, so two spaces stay
    ['Movie [Extended] Cut.mkv', 'Movie  Cut', undefined],
    ['Harbour Lights (2024).mp4', 'Harbour Lights', '2024'],
    ['Night.Shift.S01E02.720p.mp4', 'Night Shift', undefined],
    // a name that cleans to nothing keeps the whole file name
    ['[1080p].mkv', '[1080p].mkv', undefined],
    ['.mp4', '.mp4', undefined],
  ])('%s → %s (%s)', (name, cleanName, year) => {
    const cleaned = cleanMediaName(name);
    expect(cleaned.cleanName).toBe(cleanName);
    expect(cleaned.year).toBe(year);
  });
});

describe('getMediaCategory', () => {
  const folders = ['/video/Movies', '/video/Movies2'];
  it.each([
    ['/video/Movies2/Action/x.mkv', folders, 'Action'],
    ['/video/Movies/x.mkv', folders, 'Uncategorized'],
    ['/video/Movies/Drama/Old/x.mkv', folders, 'Drama'],
    ['/elsewhere/Drama/x.mkv', folders, 'Uncategorized'],
    // a file directly in the first folder falls through to the next one
    ['/video/Series/Night Shift/Season 1/e1.mp4', ['/video/Series/Night Shift', '/video'], 'Season 1'],
    ['/video/Series/Night Shift/e1.mp4', ['/video/Series/Night Shift', '/video'], 'Series'],
    ['/video/x.mkv', [], 'Uncategorized'],
  ])('%s in %j → %s', (path, chosen, category) => {
    expect(getMediaCategory(path, chosen)).toBe(category);
  });
});

describe('parseTrackName', () => {
  it.each([
    // a leading track number is the track's number, not its artist
    ['01 - Intro.mp3', 'Intro', 'Unknown Artist'],
    ['01 - First Light.flac', 'First Light', 'Unknown Artist'],
    ['3 Slow Night.mp3', 'Slow Night', 'Unknown Artist'],
    ['02 - Ada Vale - Paper Boats.mp3', 'Paper Boats', 'Ada Vale'],
    ['2Pac - Changes.mp3', 'Changes', '2Pac'],
    ['Artist - 03 - Song_Name.flac', 'Song Name', 'Artist'],
    ['07. Track.mp3', 'Track', 'Unknown Artist'],
    ['Ada Vale – Paper Boats.mp3', 'Paper Boats', 'Ada Vale'],
    ['Big__Band—Slow   Night.ogg', 'Slow Night', 'Big Band'],
    ['Plain.wav', 'Plain', 'Unknown Artist'],
    // a title that is only a track number keeps the base name
    ['12 .mp3', '12 ', 'Unknown Artist'],
  ])('%s → %s by %s', (name, title, artist) => {
    expect(parseTrackName(name)).toEqual({ title, artist, album: 'Unknown Album' });
  });
});

describe('artistFolder', () => {
  it.each([
    ['/music/Lumen Drift/Northern Lines', 'Lumen Drift'],
    ['/music/Lumen Drift/Northern Lines/', 'Lumen Drift'],
    // a shared folder is never an artist
    ['/music/Singles', ''],
    ['/music', ''],
    ['', ''],
  ])('%s → %j', (folder, artist) => {
    expect(artistFolder(folder)).toBe(artist);
  });
});

describe('episodes keep their number', () => {
  it.each([
    ['Night.Shift.S01E01.720p.mp4', 'Night Shift', 'S01E01', 'Night Shift S01E01'],
    ['Night.Shift.s1e12.mkv', 'Night Shift', 'S01E12', 'Night Shift S01E12'],
    ['Show Name Season 2 Episode 3.mkv', 'Show Name', 'S02E03', 'Show Name S02E03'],
    ['Breaking.Bad.S01.E05.mkv', 'Breaking Bad', 'S01E05', 'Breaking Bad S01E05'],
    ['Harbour Lights (2024).mp4', 'Harbour Lights', undefined, 'Harbour Lights'],
    // the name of the movie service's hit keeps the file's episode
    ['Night.Shift.S02E07.mp4', 'The Night Shift', 'S02E07', 'The Night Shift S02E07'],
    // a name that cleaned to nothing already holds it
    ['S01E01.mp4', 'S01E01.mp4', 'S01E01', 'S01E01.mp4'],
  ])('%s', (name, cleanName, episode, title) => {
    expect(episodeOf(name)).toBe(episode);
    expect(videoTitle({ name, cleanName })).toBe(title);
  });
});
